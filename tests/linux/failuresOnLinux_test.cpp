#include "tests/support/failureTest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using Failures = FailureTest;

// Run as an unprivileged user on files of its own: a file it may not read cannot be opened;
// one it may read but not write is read and then refused, and keeps its failingContent.
TEST_F(Failures, PermissionBitsThatStopTheConversion)
{
    for (const ConverterKind& kind : converterKinds()) {
        for (const auto& [mode, message] : {std::pair{fs::perms(0200), kind.openMessage},
                                            std::pair{fs::perms(0444), kind.openForWritingMessage}}) {
            SCOPED_TRACE(kind.flag + " " + message);
            const fs::path file = folder.write("locked" + kind.suffix, failingContent);
            giveToUnprivilegedUser(file);
            fs::permissions(file, mode);
            RunOptions options;
            options.unprivileged = true;
            expectFailure(kind, file.filename(), message, options);
            fs::permissions(file, fs::perms(0600));
            EXPECT_EQ(folder.read(file.filename()), failingContent);
        }
    }
}

// A pipe has no size to measure.
// A named FIFO, and an anonymous pipe reached through a link as /dev/stdin is: neither can be
// measured, and neither may hang the run.
TEST_F(Failures, PipeGivenAsFile)
{
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0666), 0);
    int anonymous[2];
    ASSERT_EQ(::pipe(anonymous), 0);
    ASSERT_EQ(::write(anonymous[1], "data", 4), 4);
    const std::string anonymousPath = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(anonymous[0]);
    for (const std::string& pipe : {std::string("pipe"), anonymousPath})
        for (const ConverterKind& kind : converterKinds()) {
            SCOPED_TRACE(kind.flag + " " + pipe);
            expectFailure(kind, pipe, kind.allocateMessage);
        }
    ::close(anonymous[0]);
    ::close(anonymous[1]);
}

// A kernel attribute file claims a page of size but holds only a few bytes.
TEST_F(Failures, FileThatEndsBeforeItsSize)
{
    const std::string shortFile = "/sys/kernel/mm/transparent_hugepage/hpage_pmd_size";
    std::error_code missing;
    if (fs::file_size(shortFile, missing) <= 16)
        GTEST_SKIP() << shortFile << " is missing or does not claim more than it holds";
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        RunOptions options;
        options.unprivileged = true;
        expectFailure(kind, shortFile, kind.readMessage, options);
    }
}

} // namespace

} // namespace tileport
