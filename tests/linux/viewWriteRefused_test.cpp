/*
 * Runs tileview against inputs and outputs that fail it, and checks the exact message, exit status
 * 1 and what is left on disk. Where an old picture is at stake, it is first drawn without
 * hindrance and its bytes kept. A second, different picture is then drawn over it under a
 * file-size limit or on a full file system. One further test draws normally and checks the new
 * file's mode.
 */
#include "tests/support/contentPatterns.hpp"
#include "tests/support/linux/smallFileSystem.hpp"
#include "tests/support/viewTest.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using View = ViewTest;

TEST_F(View, FilesThatCannotBeReadOrWritten)
{
    writeGroup("g", gbaGroup());
    fs::remove(folder.path() / "g.pal");
    const RunResult missing = view({"--layout", "gba", "--width", "2", "g", "out.png"});
    EXPECT_EQ(missing.errors, "tileview: cannot read g.pal: No such file or directory\n");
    EXPECT_EQ(missing.exitStatus, 1);

    // Puts g.pal back, so that the missing folder is the sole cause of the next failure.
    writeGroup("g", gbaGroup());
    const RunResult noFolder = view({"--layout", "gba", "--width", "2", "g", "nowhere/out.png"});
    EXPECT_EQ(noFolder.errors, "tileview: cannot write nowhere/out.png: No such file or directory\n");
    EXPECT_EQ(noFolder.exitStatus, 1);

    const fs::path closed = folder.path() / "closed";
    fs::create_directory(closed);
    giveToUnprivilegedUser(closed);
    // 0555 lets the tool search the folder but not create a file in it. Root would pass over these
    // bits, hence the unprivileged run below.
    fs::permissions(closed, fs::perms(0555));
    RunOptions unprivileged;
    unprivileged.unprivileged = true;
    const RunResult refused = view({"--layout", "gba", "--width", "2", "g", "closed/out.png"}, unprivileged);
    EXPECT_EQ(refused.errors, "tileview: cannot write closed/out.png: Permission denied\n");
    EXPECT_EQ(refused.exitStatus, 1);
    // Holds only if no temporary stays behind either.
    EXPECT_TRUE(fs::is_empty(closed));
}

// A picture that cannot be written whole, here for the file-size limit (the signal for it
// ignored, or at its default as a shell's ulimit -f leaves it), leaves the old one as it was.
TEST_F(View, PictureCutShortLeavesTheOldOneAsItWas)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--layout", "gba", "demo", "old.png"}).exitStatus, 0);
    const Bytes oldPicture = folder.read("old.png");
    for (const bool ignoreSignal : {true, false}) {
        SCOPED_TRACE(ignoreSignal ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
        RunOptions limited;
        limited.fileSizeLimit = 4096;
        // At its default SIGXFSZ ends the process, so the message and exit status 1 are expected
        // only of a tool that outlives the signal.
        limited.ignoreFileSizeSignal = ignoreSignal;

        // Another layout and scale than the old picture's, so that bytes of the new one would show
        // in it.
        const RunResult result = view({"--layout", "wsc", "--scale", "2", "demo", "old.png"}, limited);

        EXPECT_EQ(result.errors, "tileview: cannot write old.png: " + std::string(std::strerror(EFBIG)) + "\n");
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(holdsBytes(folder.path() / "old.png", oldPicture));
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "old.png"}));
    }
}

class ViewOnAFullDisk : public View {
protected:
    void SetUp() override
    {
        if (!small.mounted())
            GTEST_SKIP() << small.unavailableReason();
    }

    // Its path comes from the base class's folder, which is therefore built before it and
    // destroyed after it.
    SmallFileSystem small{folder.path() / "small", "1m"};
};

TEST_F(ViewOnAFullDisk, PictureThatDoesNotFitLeavesTheOldOneAsItWas)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--layout", "gba", "demo", "small/old.png"}).exitStatus, 0);
    const Bytes oldPicture = folder.read("small/old.png");
    // Only after the old picture is drawn, which itself needs room here.
    fillUp(folder.path() / "small" / "filler");

    const RunResult result = view({"--layout", "wsc", "--scale", "2", "demo", "small/old.png"});

    EXPECT_EQ(result.errors, "tileview: cannot write small/old.png: " + std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(holdsBytes(folder.path() / "small" / "old.png", oldPicture));
    EXPECT_EQ(namesIn(folder.path() / "small"), (std::vector<std::string>{"filler", "old.png"}));
}

TEST_F(View, OutputGetsTheUsualPermissions)
{
    writeGroup("g", gbaGroup());
    ASSERT_EQ(view({"--layout", "gba", "--width", "2", "g", "out.png"}).exitStatus, 0);
    // umask can be read only by setting it, so the old value is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this is 0644; a temporary made as 0600 and merely renamed would fail
    // here.
    EXPECT_EQ(fs::status(folder.path() / "out.png").permissions(), fs::perms(0666 & ~mask));
}

// What goes to standard output and does not get there fails with a message, not in silence.
TEST_F(View, StandardOutputThatTakesNothing)
{
    writeGroup("g", gbaGroup());
    writeGroup("w", wscGroup());
    // Shows that the comparison works with ordinary output, before /dev/full, which answers each
    // write with ENOSPC, takes its place.
    ASSERT_EQ(view({"--compare", "--width", "2", "g", "w"}).exitStatus, 0);
    RunOptions full;
    full.outputFile = "/dev/full";
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"--version"}, {"--compare", "-v", "--width", "2", "g", "w"},
             {"--layout", "gba", "--width", "2", "g", "-"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments, full);
        EXPECT_EQ(result.errors, "tileview: cannot write standard output: No space left on device\n");
        EXPECT_EQ(result.exitStatus, 1);
    }
}

} // namespace

} // namespace tileport
