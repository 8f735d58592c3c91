#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/toolTest.hpp"

#include <cstdlib>

namespace tileport {

namespace fs = std::filesystem;

namespace {

// A plain user in a container that hides /proc: the tool runs in a mount namespace of its own
// with an empty tmpfs over /proc, as nobody (root sets it up, then drops every privilege).
class WithoutProc : public ToolTest {
protected:
    void SetUp() override
    {
        if (!runningAsRoot())
            GTEST_SKIP() << "needs root to hide /proc in a mount namespace of the tool's own";
        const RunResult probe = hidden(toolPath(Program::tileport, true), {});
        if (probe.exitStatus != 1 || probe.output.rfind("Usge: ", 0) != 0)
            GTEST_SKIP() << "cannot hide /proc in a mount namespace here (unshare -m, setpriv): " << probe.errors;
        copyExampleGroup(folder.path());
        for (const char* suffix : {".map", ".raw", ".pal"})
            giveToUnprivilegedUser(folder.path() / (std::string("demo") + suffix));
    }

    RunResult hidden(const fs::path& tool, std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(),
                         {"-m", "--propagation", "private", "/bin/sh", "-c",
                          "mount -t tmpfs hidden /proc && exec setpriv --reuid=65534 --regid=65534 --clear-groups "
                          "\"$0\" \"$@\"",
                          tool.string()});
        RunOptions options;
        options.otherProgram = "/usr/bin/unshare";
        options.invocationName = "unshare";
        return run(arguments, options);
    }

    RunResult viewHidden(const std::vector<std::string>& arguments) const
    {
        return hidden(toolPath(Program::tileview, true), arguments);
    }
};

// A file over 1 MiB, written without a name first where the file system allows, still takes its
// name's place (no second link, nothing else in the way).
TEST_F(WithoutProc, PlainUserConvertsAFileOverAMebibyte)
{
    const Bytes before = variedBytes(std::size_t{2} << 20);
    const fs::path file = folder.write("big.map", before);
    giveToUnprivilegedUser(file);

    const RunResult result = hidden(toolPath(Program::tileport, true), {"-m", "big.map"});

    EXPECT_EQ(result.output, progress("map", "big.map") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(holdsBytes(file, convertedBy(mapKind, before)));
    EXPECT_EQ(statusOf(file).st_uid, unprivilegedUser());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"big.map", "demo.map", "demo.pal", "demo.raw"}));
}

// A new picture and a new ROM image: the same bytes as drawn with /proc in place.
TEST_F(WithoutProc, PlainUserCreatesANewPictureAndANewRomImage)
{
    ASSERT_EQ(view({"--layout", "gba", "demo", "reference.png"}).exitStatus, 0);
    ASSERT_EQ(view({"--rom", "--layout", "gba", "demo", "reference.wsc"}).exitStatus, 0);

    const RunResult picture = viewHidden({"--layout", "gba", "demo", "new.png"});
    const RunResult image = viewHidden({"--rom", "--layout", "gba", "demo", "new.wsc"});

    EXPECT_EQ(picture.errors, "");
    EXPECT_EQ(picture.exitStatus, 0);
    EXPECT_EQ(image.errors, "");
    EXPECT_EQ(image.exitStatus, 0);
    ASSERT_TRUE(fs::exists(folder.path() / "new.png") && fs::exists(folder.path() / "new.wsc"));
    EXPECT_EQ(folder.read("new.png"), folder.read("reference.png"));
    EXPECT_EQ(folder.read("new.wsc"), folder.read("reference.wsc"));
    EXPECT_EQ(statusOf(folder.path() / "new.png").st_uid, unprivilegedUser());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "new.png", "new.wsc",
                                                        "reference.png", "reference.wsc"}));
}

} // namespace

} // namespace tileport
