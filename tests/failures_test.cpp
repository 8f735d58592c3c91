#include "tests/support/failureTest.hpp"

#include <cstdint>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using Failures = FailureTest;

TEST_F(Failures, MissingFileEndsTheRunAndLaterFilesAreNotTouched)
{
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string first = "first" + kind.suffix;
        const std::string later = "later" + kind.suffix;
        folder.write(first, failingContent);
        folder.write(later, failingContent);
        folder.write("last.pal", failingContent);

        const RunResult result =
            run({kind.flag, first, kind.flag, "missing" + kind.suffix, kind.flag, later, "-p", "last.pal"});

        EXPECT_EQ(result.output, progress(kind.progressKind, first) + "Success.\n" +
                                     progress(kind.progressKind, "missing" + kind.suffix) + kind.openMessage + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(folder.read(first), failingContent);
        EXPECT_EQ(folder.read(later), failingContent);
        EXPECT_EQ(folder.read("last.pal"), failingContent);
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

TEST_F(Failures, BufferThatCannotBeAllocated)
{
    // Without a limit the platform keeps, a file larger than the machine can hold in memory.
    const std::optional<std::uintmax_t> beyondMemory = sizeBeyondCommittableMemory();
    if (!beyondMemory && !toolEmulator().empty())
        GTEST_SKIP() << toolEmulator() << " accepts a limit on the memory of a process but does not enforce it";
    const std::uintmax_t size = beyondMemory.value_or(std::uintmax_t{1} << 30);
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string name = "huge" + kind.suffix;
        const fs::path file = folder.write(name, failingContent);
        resizeSparse(file, size); // costs no disk
        RunOptions options;
        if (!beyondMemory)
            options.addressSpaceLimit = std::uint64_t{256} << 20;
        expectFailure(kind, name, kind.allocateMessage, options);
        EXPECT_EQ(fs::file_size(file), size);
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
