// examples/Makefile, the recipe the README gives for a build: each file converted exactly
// once, checked with tileview --compare, and nothing done by a second make.
#include "tests/support/toolTest.hpp"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

fs::path findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class BuildRecipe : public ToolTest {
protected:
    void SetUp() override
    {
        make = findOnPath("make");
        if (make.empty())
            GTEST_SKIP() << "make is not on the PATH";
        // What one conversion of the sources gives, for the bytes the recipe must leave.
        fs::create_directory(folder.path() / "once");
        copyExampleGroup(folder.path() / "once");
        ASSERT_EQ(run({"-x", "once/demo"}).exitStatus, 0);
    }

    RunResult runMake(const std::string& tileview = TILEVIEW_EXE, const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> arguments{"-C", examples.string(), "--no-print-directory",
                                           "BUILD=" + (folder.path() / "out").string(),
                                           std::string("TILEPORT=") + TILEPORT_EXE, "TILEVIEW=" + tileview};
        arguments.insert(arguments.end(), more.begin(), more.end());
        RunOptions options;
        options.otherProgram = make;
        options.invocationName = "make";
        return run(arguments, options);
    }

    void expectConvertedOnce() const
    {
        for (const char* suffix : {".map", ".raw", ".pal"})
            EXPECT_EQ(folder.read(std::string("out/demo") + suffix), folder.read(std::string("once/demo") + suffix))
                << suffix;
    }

    const fs::path examples = fs::path(TILEPORT_SOURCE_DIR) / "examples";
    fs::path make;
};

TEST_F(BuildRecipe, ConvertsEachFileOnceAndASecondMakeDoesNothing)
{
    const auto sourcesBefore = fs::last_write_time(examples / "demo.map");
    const RunResult first = runMake();
    EXPECT_EQ(first.exitStatus, 0) << first.output << first.errors;
    const std::string out = (folder.path() / "out").string();
    EXPECT_EQ(occurrences(first.output, "Converting"), 3u) << first.output;
    EXPECT_EQ(occurrences(first.output, "Converting map file " + out + "/demo.map...   Success.\n"), 1u);
    EXPECT_EQ(first.errors, "");
    expectConvertedOnce();
    EXPECT_TRUE(fs::exists(folder.path() / "out" / "demo.stamp"));

    const RunResult second = runMake();
    EXPECT_EQ(second.exitStatus, 0) << second.errors;
    EXPECT_EQ(occurrences(second.output, "tileport"), 0u) << second.output;
    EXPECT_EQ(occurrences(second.output, "tileview"), 0u) << second.output;
    expectConvertedOnce();
    EXPECT_EQ(runMake(TILEVIEW_EXE, {"-q"}).exitStatus, 0) << "make -q: not up to date";
    EXPECT_EQ(fs::last_write_time(examples / "demo.map"), sourcesBefore);
}

// A check that fails leaves no stamp; the next make starts again from fresh copies, so the
// files are still converted only once.
TEST_F(BuildRecipe, AFailedCheckIsRedoneFromTheSources)
{
    const RunResult failed = runMake("false");
    EXPECT_NE(failed.exitStatus, 0);
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "demo.stamp"));
    expectConvertedOnce();

    const RunResult again = runMake();
    EXPECT_EQ(again.exitStatus, 0) << again.output << again.errors;
    EXPECT_EQ(occurrences(again.output, "Converting"), 3u) << again.output;
    expectConvertedOnce();
    EXPECT_TRUE(fs::exists(folder.path() / "out" / "demo.stamp"));
}

} // namespace

} // namespace tileport
