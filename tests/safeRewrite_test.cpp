#include "tests/support/contentPatterns.hpp"
#include "tests/support/toolTest.hpp"

#include <cstdint>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using SafeRewrite = ToolTest;

TEST_F(SafeRewrite, SymbolicLinkStaysALinkAndItsTargetIsConverted)
{
    if (const std::string why = symbolicLinksUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    fs::create_directory(folder.path() / "real");
    folder.write("real/level.map", sampleMap);
    fs::create_symlink("real/level.map", folder.path() / "link.map");
    fs::create_symlink("link.map", folder.path() / "chain.map");

    const RunResult result = run({"-m", "chain.map"});

    EXPECT_EQ(result.output, progress("map", "chain.map") + "Success.\n");
    EXPECT_EQ(fs::read_symlink(folder.path() / "chain.map"), "link.map");
    EXPECT_EQ(fs::read_symlink(folder.path() / "link.map"), "real/level.map");
    EXPECT_EQ(folder.read("real/level.map"), sampleMapConverted);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"chain.map", "link.map", "real"}));
}

TEST_F(SafeRewrite, DanglingLinkCannotBeOpened)
{
    if (const std::string why = symbolicLinksUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    fs::create_symlink("nowhere.map", folder.path() / "link.map");
    const RunResult result = run({"-m", "link.map"});
    EXPECT_EQ(result.output, progress("map", "link.map") + "Error opening file\n");
    EXPECT_EQ(result.exitStatus, 1);
}

TEST_F(SafeRewrite, HardLinksAllSeeTheNewContent)
{
    folder.write("a.map", sampleMap);
    fs::create_hard_link(folder.path() / "a.map", folder.path() / "b.map");
    const std::uint64_t file = fileNumber(folder.path() / "a.map");

    const RunResult result = run({"-m", "a.map"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("b.map"), sampleMapConverted);
    EXPECT_EQ(fileNumber(folder.path() / "a.map"), file);
    EXPECT_EQ(linkCount(folder.path() / "b.map"), 2u);
}

// Files of one name in two folders of one batch: each is replaced by a new file in its own folder.
TEST_F(SafeRewrite, FilesOfOneNameInTwoFoldersAreEachReplacedInTheirOwn)
{
    fs::create_directory(folder.path() / "a");
    fs::create_directory(folder.path() / "b");
    const Bytes other = wordBytes({0x0001, 0x7C00});
    const std::uint64_t inA = fileNumber(folder.write("a/f.map", sampleMap));
    const std::uint64_t inB = fileNumber(folder.write("b/f.map", other));

    const RunResult result = run({"-m", "a/f.map", "-m", "b/f.map"});

    EXPECT_EQ(result.output, progress("map", "a/f.map") + "Success.\n" + progress("map", "b/f.map") + "Success.\n");
    EXPECT_EQ(folder.read("a/f.map"), sampleMapConverted);
    EXPECT_EQ(folder.read("b/f.map"), convertedBy(mapKind, other));
    EXPECT_NE(fileNumber(folder.path() / "a/f.map"), inA) << "a/f.map was written in place";
    EXPECT_NE(fileNumber(folder.path() / "b/f.map"), inB) << "b/f.map was written in place";
    EXPECT_EQ(namesIn(folder.path() / "a"), std::vector<std::string>{"f.map"});
    EXPECT_EQ(namesIn(folder.path() / "b"), std::vector<std::string>{"f.map"});
}

} // namespace

} // namespace tileport
