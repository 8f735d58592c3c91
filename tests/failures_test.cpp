#include "tests/support/converterKinds.hpp"
#include "tests/support/toolTest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

const Bytes content = wordBytes({0x1000, 0x2C05, 0x7FFF});

class Failures : public ToolTest {
protected:
    // Runs one converter on one file and checks the line it leaves and the exit status.
    void expectFailure(const ConverterKind& kind, const std::string& name, const std::string& message,
                       RunOptions options = {}) const
    {
        const RunResult result = run({kind.flag, name}, options);
        EXPECT_EQ(result.output, progress(kind.progressKind, name) + message + "\n");
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitStatus, 1);
    }
};

TEST_F(Failures, MissingFileEndsTheRunAndLaterFilesAreNotTouched)
{
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string first = "first" + kind.suffix;
        const std::string later = "later" + kind.suffix;
        folder.write(first, content);
        folder.write(later, content);
        folder.write("last.pal", content);

        const RunResult result =
            run({kind.flag, first, kind.flag, "missing" + kind.suffix, kind.flag, later, "-p", "last.pal"});

        EXPECT_EQ(result.output, progress(kind.progressKind, first) + "Success.\n" +
                                     progress(kind.progressKind, "missing" + kind.suffix) + kind.openMessage + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(folder.read(first), content);
        EXPECT_EQ(folder.read(later), content);
        EXPECT_EQ(folder.read("last.pal"), content);
    }
}

TEST_F(Failures, FolderGivenAsFile)
{
    fs::create_directory(folder.path() / "folder");
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        expectFailure(kind, "folder", kind.openMessage);
    }
}

// Run as an unprivileged user on files of its own: a file it may not read cannot be opened;
// one it may read but not write is read and then refused, and keeps its content.
TEST_F(Failures, PermissionBitsThatStopTheConversion)
{
    for (const ConverterKind& kind : converterKinds()) {
        for (const auto& [mode, message] : {std::pair{fs::perms(0200), kind.openMessage},
                                            std::pair{fs::perms(0444), kind.openForWritingMessage}}) {
            SCOPED_TRACE(kind.flag + " " + message);
            const fs::path file = folder.write("locked" + kind.suffix, content);
            giveToUnprivilegedUser(file);
            fs::permissions(file, mode);
            RunOptions options;
            options.unprivileged = true;
            expectFailure(kind, file.filename(), message, options);
            fs::permissions(file, fs::perms(0600));
            EXPECT_EQ(folder.read(file.filename()), content);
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

TEST_F(Failures, BufferThatCannotBeAllocated)
{
#if defined(TILEPORT_SANITIZE)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string name = "huge" + kind.suffix;
        const fs::path file = folder.write(name, content);
        fs::resize_file(file, std::uintmax_t{1} << 30); // sparse: costs no disk
        RunOptions options;
        options.addressSpaceLimit = rlim_t{256} << 20;
        expectFailure(kind, name, kind.allocateMessage, options);
        EXPECT_EQ(fs::file_size(file), std::uintmax_t{1} << 30);
    }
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

TEST_F(Failures, NameTheFileSystemRefuses)
{
    const std::string group(300, 'g');
    const RunResult result = run({"-x", group});
    EXPECT_EQ(result.output, progress("map", group + ".map") + "Error opening file\n");
    EXPECT_EQ(result.exitStatus, 1);
}

} // namespace

} // namespace tileport
