#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/toolTest.hpp"
#include "tests/support/linux/tracedRun.hpp"

#include <csignal>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using BetweenSystemCalls = ToolTest;

// Two runs on one file at once, the second ending after the first has made its last check
// and before its rename: the first must not put its copy of the old content over the
// second's result and say "Success.".
TEST_F(BetweenSystemCalls, SecondRunEndsJustBeforeTheFirstRenames)
{
    const Bytes before = variedBytes(4096);
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string name = "shared" + kind.suffix;
        const fs::path file = folder.write(name, before);
        std::optional<RunResult> second;
        ino_t secondsFile = 0;

        const std::optional<RunResult> first = runTracedTool({kind.flag, name}, folder.path(), {}, [&](pid_t tool) {
            if (!second && isRename(systemCallStop(tool).number)) {
                second = run({kind.flag, name});
                secondsFile = statusOf(file).st_ino;
            }
        });

        if (!first)
            GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
        ASSERT_TRUE(second) << "the first run never renamed";
        EXPECT_EQ(second->output, progress(kind.progressKind, name) + "Success.\n");
        EXPECT_EQ(first->output, progress(kind.progressKind, name) + kind.readMessage + "\n");
        EXPECT_EQ(first->exitStatus, 1);
        EXPECT_TRUE(holdsBytes(file, convertedBy(kind, before)));
        // Both wrote the same bytes: only the inode tells whose file is left.
        EXPECT_EQ(statusOf(file).st_ino, secondsFile) << "the second run's file is not the one under the name";
        EXPECT_EQ(folder.names(), std::vector<std::string>{name});
        fs::remove(file);
    }
}

// A file with a second name is written over in place; one over the 1 GiB a single write moves
// takes two writes. A signal that comes between them must not leave it half converted.
TEST_F(BetweenSystemCalls, SignalBetweenTwoWritesInPlaceLeavesNoHalfConvertedFile)
{
    constexpr off_t size = (off_t{1} << 30) + 4096;
    struct statvfs space {};
    if (::statvfs(folder.path().c_str(), &space) != 0 ||
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < 3ULL * static_cast<unsigned long long>(size))
        GTEST_SKIP() << "needs about 3 GiB free in the test folder";
    // Zeros convert to zeros in all three kinds; only the first and last words tell.
    const Bytes edge = wordBytes({0x1234});
    const ConverterKind& kind = tileKind;
    const fs::path file = folder.write("big" + kind.suffix, {});
    fs::resize_file(file, static_cast<std::uintmax_t>(size));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, edge.data(), edge.size(), 0), 2);
    ASSERT_EQ(::pwrite(fd, edge.data(), edge.size(), size - 2), 2);
    ::close(fd);
    fs::create_hard_link(file, folder.path() / ("other" + kind.suffix));
    bool inWrite = false;
    bool sent = false;

    const std::optional<RunResult> result =
        runTracedTool({kind.flag, file.filename().string()}, folder.path(), {}, [&](pid_t tool) {
            const SystemCallStop stop = systemCallStop(tool);
            if (stop.entry && stop.number == SYS_pwrite64)
                inWrite = true;
            else if (!stop.entry && inWrite && !sent) {
                ::kill(tool, SIGTERM);
                sent = true;
            }
        });

    if (!result)
        GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
    ASSERT_TRUE(sent);
    Bytes first(2);
    Bytes last(2);
    const int check = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(check, 0);
    ASSERT_EQ(::pread(check, first.data(), 2, 0), 2);
    ASSERT_EQ(::pread(check, last.data(), 2, size - 2), 2);
    ::close(check);
    EXPECT_EQ(first, last) << "one end converted, the other not";
}

} // namespace

} // namespace tileport
