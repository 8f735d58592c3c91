#include "tests/support/toolTest.hpp"

#include <sys/stat.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using WithoutOpenat2 = ToolTest;

// Where openat2 answers ENOSYS (kernels before 5.6, a filter, qemu-user), /dev/stdout and a link
// to /proc/self/fd/1 that lead to a regular file are still written through: the file that
// standard output is keeps its inode and holds the picture.
TEST_F(WithoutOpenat2, StandardOutputThatIsARegularFileIsWrittenThrough)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--layout", "gba", "demo", "reference.png"}).exitStatus, 0);
    const Bytes picture = folder.read("reference.png");
    // Links of the test's own, so that a tool that replaced the name replaces only them.
    fs::create_symlink("/dev/stdout", folder.path() / "stdout");
    fs::create_symlink("/proc/self/fd/1", folder.path() / "descriptor");
    for (const std::string out : {"stdout", "descriptor"}) {
        SCOPED_TRACE(out);
        const fs::path redirected = folder.write("redirected.png", Bytes(64, 0x33));
        const ino_t inode = statusOf(redirected).st_ino;
        RunOptions options;
        options.outputFile = redirected.string();
        // qemu-user has no openat2 of its own, and could not run the filter's program: there the
        // tool runs as it is.
        const bool emulated = !toolEmulator().empty();
        if (!emulated) {
            options.otherProgram = TILEPORT_WITHOUT_OPENAT2;
            options.invocationName = "withoutOpenat2";
        }

        const RunResult result =
            emulated ? view({"--layout", "gba", "demo", out}, options)
                     : run({toolPath(Program::tileview, false).string(), "--layout", "gba", "demo", out}, options);

        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(statusOf(redirected).st_ino, inode) << "standard output's file was replaced, not written through";
        EXPECT_EQ(folder.read("redirected.png"), picture);
        EXPECT_TRUE(fs::is_symlink(folder.path() / out));
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "descriptor",
                                                            "redirected.png", "reference.png", "stdout"}));
    }
}

} // namespace

} // namespace tileport
