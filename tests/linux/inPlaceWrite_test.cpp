#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/linux/fileIdentity.hpp"
#include "tests/support/linux/injectedFaults.hpp"
#include "tests/support/linux/loopImage.hpp"
#include "tests/support/linux/smallFileSystem.hpp"
#include "tests/support/toolTest.hpp"
#include "tests/support/linux/tracedRun.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using InPlaceWrite = ToolTest;

struct FallbackCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> faults;
    bool secondLink; // a file with two names is written in place from the start
    Way expected;
    // Larger than a file that has a name from the start: its new file is first made unnamed.
    bool large = false;
};

void PrintTo(const FallbackCase& fallback, std::ostream* out)
{
    *out << fallback.name;
}

std::string number(int error)
{
    return std::to_string(error);
}

// Each answer by which a kernel, a file system or a filter says "not supported here" sends the
// rewrite on to its next way: swap, then plain rename, then writing in place; an unnamed new
// file, then one with a name; fallocate, then writing each possible hole's zero again.
const std::vector<FallbackCase> fallbackCases{
    {"SwapRefusedEINVAL", {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EINVAL)}}, false, Way::replaced},
    {"SwapRefusedENOSYS", {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, ENOSYS)}}, false, Way::replaced},
    {"SwapRefusedEOPNOTSUPP", {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EOPNOTSUPP)}}, false, Way::replaced},
    {"SwapRefusedEPERM", {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EPERM)}}, false, Way::replaced},
    {"SwapAndRenameRefusedENOSYS",
     {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, ENOSYS)}, {"TILEPORT_FAULT_RENAME", number(ENOSYS)}},
     false,
     Way::writtenInPlace},
    {"SwapAndRenameRefusedEPERM",
     {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EPERM)}, {"TILEPORT_FAULT_RENAME", number(EPERM)}},
     false,
     Way::writtenInPlace},
    {"SwapAndRenameRefusedEINVAL",
     {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EINVAL)}, {"TILEPORT_FAULT_RENAME", number(EINVAL)}},
     false,
     Way::writtenInPlace},
    {"SwapAndRenameRefusedEOPNOTSUPP",
     {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EOPNOTSUPP)}, {"TILEPORT_FAULT_RENAME", number(EOPNOTSUPP)}},
     false,
     Way::writtenInPlace},
    // A rename that cannot replace the file here: another file system, a mount point, a folder
    // that takes no renames after all.
    {"SwapRefusedEXDEV", {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EXDEV)}}, false, Way::writtenInPlace},
    {"SwapRefusedEBUSY", {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EBUSY)}}, false, Way::writtenInPlace},
    {"SwapRefusedEACCES", {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EACCES)}}, false, Way::writtenInPlace},
    {"SwapRefusedENOSYSRenameEXDEV",
     {{"TILEPORT_FAULT_EXCHANGE", fromCall(1, ENOSYS)}, {"TILEPORT_FAULT_RENAME", number(EXDEV)}},
     false,
     Way::writtenInPlace},
    {"UnnamedFileRefusedEOPNOTSUPP", {{"TILEPORT_FAULT_TMPFILE", number(EOPNOTSUPP)}}, false, Way::replaced, true},
    {"UnnamedFileRefusedEISDIR", {{"TILEPORT_FAULT_TMPFILE", number(EISDIR)}}, false, Way::replaced, true},
    {"UnnamedFileRefusedENOSYS", {{"TILEPORT_FAULT_TMPFILE", number(ENOSYS)}}, false, Way::replaced, true},
    {"UnnamedFileRefusedEINVAL", {{"TILEPORT_FAULT_TMPFILE", number(EINVAL)}}, false, Way::replaced, true},
    {"UnnamedFileRefusedEPERM", {{"TILEPORT_FAULT_TMPFILE", number(EPERM)}}, false, Way::replaced, true},
    // A folder closed to new files.
    {"UnnamedFileRefusedEACCES", {{"TILEPORT_FAULT_TMPFILE", number(EACCES)}}, false, Way::writtenInPlace, true},
    {"UnnamedFileRefusedEROFS", {{"TILEPORT_FAULT_TMPFILE", number(EROFS)}}, false, Way::writtenInPlace, true},
    {"NewFileRefusedEACCES", {{"TILEPORT_FAULT_CREATE", number(EACCES)}}, false, Way::writtenInPlace},
    {"NewFileRefusedEROFS", {{"TILEPORT_FAULT_CREATE", number(EROFS)}}, false, Way::writtenInPlace},
    {"NoNewFileEOPNOTSUPP",
     {{"TILEPORT_FAULT_TMPFILE", number(EOPNOTSUPP)}, {"TILEPORT_FAULT_CREATE", number(EOPNOTSUPP)}},
     false,
     Way::writtenInPlace},
    {"NoNewFileENOSYS",
     {{"TILEPORT_FAULT_TMPFILE", number(EOPNOTSUPP)}, {"TILEPORT_FAULT_CREATE", number(ENOSYS)}},
     false,
     Way::writtenInPlace},
    {"NoNewFileEINVAL",
     {{"TILEPORT_FAULT_TMPFILE", number(EOPNOTSUPP)}, {"TILEPORT_FAULT_CREATE", number(EINVAL)}},
     false,
     Way::writtenInPlace},
    {"NoNewFileEPERM",
     {{"TILEPORT_FAULT_TMPFILE", number(EOPNOTSUPP)}, {"TILEPORT_FAULT_CREATE", number(EPERM)}},
     false,
     Way::writtenInPlace},
    {"FallocateRefusedEOPNOTSUPP", {{"TILEPORT_FAULT_FALLOCATE", number(EOPNOTSUPP)}}, true, Way::writtenInPlace},
    {"FallocateRefusedENOSYS", {{"TILEPORT_FAULT_FALLOCATE", number(ENOSYS)}}, true, Way::writtenInPlace},
    {"FallocateRefusedEPERM", {{"TILEPORT_FAULT_FALLOCATE", number(EPERM)}}, true, Way::writtenInPlace},
    {"FallocateRefusedEINVAL", {{"TILEPORT_FAULT_FALLOCATE", number(EINVAL)}}, true, Way::writtenInPlace},
    {"FallocateRefusedENODEV", {{"TILEPORT_FAULT_FALLOCATE", number(ENODEV)}}, true, Way::writtenInPlace},
};

class Fallbacks : public ToolTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallbacks, EveryNotSupportedAnswerTakesTheNextWay)
{
    const FallbackCase& fallback = GetParam();
    const Bytes content = fallback.large ? variedBytes(2 << 20) : sampleMap;
    const fs::path file = folder.write("f.map", content);
    if (fallback.secondLink)
        fs::create_hard_link(file, folder.path() / "second.map");
    const struct stat before = statusOf(file);

    RunResult result;
    {
        const InjectedFaults faults(fallback.faults);
        result = run({"-m", "f.map"});
    }

    EXPECT_EQ(result.output, progress("map", "f.map") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("f.map"), convertedBy(mapKind, content));
    EXPECT_EQ(wayTaken(file, before.st_ino), fallback.expected);
    EXPECT_EQ(statusOf(file).st_mode, before.st_mode);
    EXPECT_EQ(folder.names().size(), fallback.secondLink ? 2U : 1U) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Answers, Fallbacks, ::testing::ValuesIn(fallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another writer puts its own file under the name just before the swap, and the swap back then
// fails: the other file must still end under the name, by a rename if not by a swap, and the
// run says the file was changed. Where even the rename fails, the name holds the converted
// content, the other file keeps the temporary's name, nothing is removed, and the run says it
// could not write.
TEST_F(InPlaceWrite, SwapThatCannotBeUndoneKeepsTheOtherWritersFile)
{
    for (const bool renameFails : {false, true}) {
        SCOPED_TRACE(renameFails ? "the rename fails too" : "the rename puts it back");
        const fs::path file = folder.write("f.map", sampleMap);
        const Bytes theirs = wordBytes({0x1111, 0x2222});
        const fs::path other = folder.write("other", theirs);
        const ino_t theirInode = statusOf(other).st_ino;
        std::vector<std::pair<std::string, std::string>> injected{
            {"TILEPORT_FAULT_REPLACE", other.string()}, {"TILEPORT_FAULT_EXCHANGE", fromCall(2, EIO)}};
        if (renameFails)
            injected.emplace_back("TILEPORT_FAULT_RENAME", number(EIO));

        RunResult result;
        {
            const InjectedFaults faults(injected);
            result = run({"-m", "f.map"});
        }

        EXPECT_EQ(result.exitStatus, 1);
        const std::vector<std::string> names = folder.names();
        if (!renameFails) {
            EXPECT_EQ(result.output, progress("map", "f.map") + "Error reading file\n");
            EXPECT_EQ(statusOf(file).st_ino, theirInode);
            EXPECT_EQ(folder.read("f.map"), theirs);
            EXPECT_EQ(names, std::vector<std::string>{"f.map"});
        } else {
            EXPECT_EQ(result.output, progress("map", "f.map") + "Error writing file\n");
            EXPECT_EQ(folder.read("f.map"), sampleMapConverted);
            ASSERT_EQ(names.size(), 2U);
            EXPECT_EQ(names[0].rfind(".tileport-", 0), 0U) << names[0];
            EXPECT_EQ(statusOf(folder.path() / names[0]).st_ino, theirInode);
            EXPECT_EQ(folder.read(names[0]), theirs);
            fs::remove(folder.path() / names[0]);
        }
        fs::remove(file);
    }
}

// A write in place that stops part-way (an I/O error, a disk that fills after all) gives the old
// bytes back: the file, seen through both its names, is as it was.
TEST_F(InPlaceWrite, WriteStoppedPartWayLeavesTheOldBytes)
{
    const Bytes before = variedBytes(1 << 16);
    const fs::path file = folder.write("f.map", before);
    fs::create_hard_link(file, folder.path() / "second.map");

    RunResult result;
    {
        const InjectedFaults faults({{"TILEPORT_FAULT_PWRITE", fromCall(1, EIO)}});
        result = run({"-m", "f.map"});
    }

    EXPECT_EQ(result.output, progress("map", "f.map") + "Error writing file\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.read("f.map"), before);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"f.map", "second.map"}));
}

// FUSE and NFS may say only at a close that a write could not be finished. The conversion says
// it could not write, whichever file the close was of: the new file, replaced or not (1 MiB is
// where a new file is first made without a name), the file written in place, which gets its old
// bytes back; and a new picture is not left behind.
TEST_F(InPlaceWrite, WriteFailingOnlyAtCloseIsAWriteFailure)
{
    const InjectedFaults faults({{"TILEPORT_FAULT_CLOSE", fromCall(1, ENOSPC)}});
    for (const auto& [size, secondLink] : {std::pair{std::size_t{4096}, false}, std::pair{std::size_t{2} << 20, false},
                                           std::pair{std::size_t{4096}, true}}) {
        SCOPED_TRACE(std::to_string(size) + (secondLink ? " bytes, a second link" : " bytes"));
        const Bytes before = variedBytes(size);
        const fs::path file = folder.write("f.map", before);
        std::vector<std::string> names{"f.map"};
        if (secondLink) {
            fs::create_hard_link(file, folder.path() / "second.map");
            names.emplace_back("second.map");
        }

        const RunResult result = run({"-m", "f.map"});

        EXPECT_EQ(result.output, progress("map", "f.map") + "Error writing file\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(holdsBytes(file, before));
        EXPECT_EQ(folder.names(), names);
        for (const std::string& name : names)
            fs::remove(folder.path() / name);
    }
    copyExampleGroup(folder.path());

    const RunResult picture = view({"--layout", "gba", "demo", "new.png"});

    EXPECT_EQ(picture.errors, "tileview: cannot write new.png: " + std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_EQ(picture.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw"}));
}

// Where fallocate is refused, room is reserved by writing zeros past the old end; a write failing
// among them (an I/O error) leaves the picture as it was, its size too, in every build (the POSIX
// build, which counts every file system as one that copies on write, gets that far only where the
// room it is told of holds the picture).
TEST_F(InPlaceWrite, WriteFailingAmongTheReservedZerosLeavesThePictureAsItWas)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--layout", "gba", "demo", "old.png"}).exitStatus, 0);
    const Bytes oldPicture = folder.read("old.png");
    fs::create_hard_link(folder.path() / "old.png", folder.path() / "second.png");
    const ino_t inode = statusOf(folder.path() / "old.png").st_ino;

    RunResult result;
    {
        // Several reserved zeros in: every byte of the old picture is read first, and the first
        // writes are the zeros of its blocks and those past its end.
        const InjectedFaults faults(
            {{"TILEPORT_FAULT_FALLOCATE", std::to_string(EOPNOTSUPP)}, {"TILEPORT_FAULT_PWRITE", fromCall(3, EIO)}});
        result = view({"--layout", "wsc", "--scale", "4", "demo", "old.png"});
    }

    EXPECT_EQ(result.errors, "tileview: cannot write old.png: " + std::string(std::strerror(EIO)) + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(statusOf(folder.path() / "old.png").st_ino, inode);
    EXPECT_EQ(folder.read("old.png"), oldPicture);
    EXPECT_EQ(folder.read("second.png"), oldPicture);
}

// A hole inside a linked file takes room when written over: where fallocate is refused, its zero
// is written again first, so that a disk with no room left fails the run before any new byte is
// written; the giving back of the old bytes, which could fail too (here an I/O error), is never
// needed.
TEST_F(InPlaceWrite, HoleInsideALinkedFileIsAllocatedBeforeTheWrite)
{
    const SmallFileSystem small(folder.path() / "small", "1m");
    if (!small.mounted())
        GTEST_SKIP() << small.unavailableReason();
    const fs::path file = folder.path() / "small/level.map";
    const Bytes data = variedBytes(32 << 10);
    writeFile(file, data);
    fs::resize_file(file, (32 + 64) << 10);
    {
        std::ofstream tail(file, std::ios::binary | std::ios::in | std::ios::out);
        tail.seekp((32 + 64) << 10);
        tail.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    const Bytes before = readFile(file);
    fs::create_hard_link(file, folder.path() / "small/second.map");
    fillUp(folder.path() / "small/filler");

    RunResult result;
    {
        const InjectedFaults faults(
            {{"TILEPORT_FAULT_FALLOCATE", std::to_string(EOPNOTSUPP)}, {"TILEPORT_FAULT_PWRITE", fromCall(2, EIO)}});
        result = run({"-m", "small/level.map"});
    }

    EXPECT_EQ(result.output, progress("map", "small/level.map") + "Error writing file\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(holdsBytes(file, before));
}

std::string capabilityOf(const fs::path& file)
{
    std::string value(64, '\0');
    const ssize_t size = ::getxattr(file.c_str(), "security.capability", value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

// Any write takes a file's capability, which root gives back after writing in place; it was
// proved settable before, but should setting it fail even so, the old bytes go back, and the
// run says it could not write, not that it converted the file.
TEST_F(InPlaceWrite, CapabilityThatCannotBeGivenBackAfterTheWriteLeavesTheOldBytes)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to set a file capability";
    const Bytes before = variedBytes(4096);
    const fs::path file = folder.write("f.raw", before);
    fs::create_hard_link(file, folder.path() / "second.raw");
    if (const int refused = setAttribute(file, "security.capability", netRawCapability); refused != 0)
        GTEST_SKIP() << "this file system refuses a file capability: " << std::strerror(refused);
    const ino_t inode = statusOf(file).st_ino;

    for (const bool givingBackFails : {false, true}) {
        SCOPED_TRACE(givingBackFails ? "giving back fails" : "giving back works");
        RunResult result;
        {
            // The first setting is the proof before the write; the second gives it back.
            const InjectedFaults faults({{"TILEPORT_FAULT_SETXATTR", fromCall(givingBackFails ? 2 : 99, EIO)}});
            result = run({"-t", "f.raw"});
        }
        EXPECT_EQ(statusOf(file).st_ino, inode);
        if (givingBackFails) {
            EXPECT_EQ(result.output, progress("tileset", "f.raw") + "Error writing tile data file\n");
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(readFile(file), before);
        } else {
            EXPECT_EQ(result.output, progress("tileset", "f.raw") + "Success.\n");
            EXPECT_EQ(readFile(file), convertedBy(tileKind, before));
            EXPECT_EQ(capabilityOf(file), netRawCapability);
            writeFile(file, before);
            ASSERT_EQ(setAttribute(file, "security.capability", netRawCapability), 0);
        }
    }
}

// A file another user may write but not give a capability to: any write of theirs takes it.
// Root writes such a file in place and gives its capability back; should the other user write
// between root's write and the giving back, their bytes must not get the capability.
TEST_F(InPlaceWrite, CapabilityIsNotGivenBackOverAnotherUsersWrite)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to set a file capability and nobody to write meanwhile";
    const Bytes before = variedBytes(4096);
    const Bytes payload = wordBytes({0xDEAD, 0xBEEF});
    const fs::path file = folder.write("f.raw", before);
    fs::create_hard_link(file, folder.path() / "second.raw");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    if (const int refused = setAttribute(file, "security.capability", netRawCapability); refused != 0)
        GTEST_SKIP() << "this file system refuses a file capability: " << std::strerror(refused);
    int settings = 0;
    bool written = false;

    // The first setting is the proof before the write; the second gives it back.
    const std::optional<RunResult> result = runTracedTool({"-t", "f.raw"}, folder.path(), {}, [&](pid_t tool) {
        const SystemCallStop stop = systemCallStop(tool);
        if (!stop.entry || stop.number != SYS_fsetxattr || ++settings != 2)
            return;
        written = asUnprivilegedUser([&] {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            const bool wrote = fd >= 0 && ::pwrite(fd, payload.data(), payload.size(), 0) ==
                                              static_cast<ssize_t>(payload.size());
            return ::close(fd) == 0 && wrote;
        });
    });

    if (!result)
        GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
    ASSERT_TRUE(written) << "the run never gave the capability back, or nobody could not write";
    Bytes expected = convertedBy(tileKind, before);
    std::copy(payload.begin(), payload.end(), expected.begin());
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(capabilityOf(file), "") << "another user's bytes carry root's capability";
    EXPECT_EQ(result->output, progress("tileset", "f.raw") + tileKind.readMessage + "\n");
    EXPECT_EQ(result->exitStatus, 1);
}

// ext3 has no fallocate. A file with holes written in place on a full disk must be refused
// before its first byte changes; with room, it is converted.
class WithoutFallocate : public ToolTest {
protected:
    void SetUp() override
    {
        if (!image.path().empty())
            return;
        GTEST_SKIP() << image.unavailableReason();
    }

    LoopImage image{folder.path(), "ext3", 16};
};

// A file of 2 MiB with data only at its ends, and a second name so that it is written in place.
fs::path sparseFileWithTwoNames(const fs::path& folder, const Bytes& edge)
{
    const fs::path file = folder / "holes.raw";
    writeFile(file, {});
    fs::resize_file(file, 2 << 20);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::pwrite(fd, edge.data(), edge.size(), 0) != static_cast<ssize_t>(edge.size()) ||
        ::pwrite(fd, edge.data(), edge.size(), (2 << 20) - static_cast<off_t>(edge.size())) !=
            static_cast<ssize_t>(edge.size()) ||
        ::close(fd) != 0)
        throw std::runtime_error("cannot make " + file.string());
    fs::create_hard_link(file, folder / "second.raw");
    return file;
}

TEST_F(WithoutFallocate, FileWithHolesOnAFullDiskIsLeftAsItWas)
{
    const Bytes edge = variedBytes(4096);
    const fs::path file = sparseFileWithTwoNames(image.path(), edge);
    const Bytes before = readFile(file);
    ASSERT_LT(statusOf(file).st_blocks * 512, 2 << 20) << "the file has no holes to fill";
    fillUp(image.path() / "filler");

    const RunResult result = run({"-t", file.string()});

    EXPECT_EQ(result.output, progress("tileset", file.string()) + "Error writing tile data file\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(readFile(file), before);

    fs::remove(image.path() / "filler");
    const RunResult roomy = run({"-t", file.string()});
    EXPECT_EQ(roomy.output, progress("tileset", file.string()) + "Success.\n");
    EXPECT_EQ(readFile(file), convertedBy(tileKind, before));
}

// A picture its owner may write but not read, with a second name, is written in place: with no
// fallocate, room is made without reading what the file holds.
TEST_F(WithoutFallocate, PictureThatCanOnlyBeWrittenIsRedrawn)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--layout", "gba", "demo", "reference.png"}).exitStatus, 0);
    const fs::path file = image.path() / "out.png";
    writeFile(file, variedBytes(20000));
    fs::create_hard_link(file, image.path() / "second.png");
    giveToUnprivilegedUser(file);
    ASSERT_EQ(::chmod(file.c_str(), 0200), 0);

    RunOptions options;
    options.unprivileged = true;
    const RunResult result = view({"--layout", "gba", "demo", file.string()}, options);

    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(image.path() / "second.png"), folder.read("reference.png"));
}

} // namespace

} // namespace tileport
