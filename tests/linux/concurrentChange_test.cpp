#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/linux/fileIdentity.hpp"
#include "tests/support/linux/pausingToolTest.hpp"
#include "tests/support/linux/tracedRun.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

void append(const fs::path& file, const Bytes& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw std::runtime_error("cannot append to " + file.string());
}

using ConcurrentChange = PausingToolTest;

// Another writer changes the file while the tool reads it: its change is kept, and the run
// says the file could not be read as it was.
TEST_F(ConcurrentChange, RecordAppendedDuringTheReadIsKept)
{
    const Bytes before = variedBytes(slowFileSize);
    const Bytes record = wordBytes({0x7FFF});
    Bytes grown = before;
    grown.insert(grown.end(), record.begin(), record.end());
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string name = "grows" + kind.suffix;
        const fs::path file = folder.write(name, before);

        const RunResult result = runPausedWhileReading(file, {kind.flag, name}, [&](StartedRun&) { append(file, record); });

        EXPECT_EQ(result.output, progress(kind.progressKind, name) + kind.readMessage + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(holdsBytes(file, grown));
        EXPECT_EQ(folder.names(), std::vector<std::string>{name});
        fs::remove(file);
    }
}

// A second run on the file ends while the first is still reading: the first must not put
// its copy of the old content over the second's result.
TEST_F(ConcurrentChange, SecondRunDuringTheReadWins)
{
    const Bytes before = variedBytes(slowFileSize);
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string name = "shared" + kind.suffix;
        const fs::path file = folder.write(name, before);

        RunResult second;
        ino_t secondsFile = 0;
        const RunResult result = runPausedWhileReading(file, {kind.flag, name}, [&](StartedRun&) {
            second = run({kind.flag, name});
            secondsFile = statusOf(file).st_ino;
        });

        EXPECT_EQ(second.output, progress(kind.progressKind, name) + "Success.\n");
        EXPECT_EQ(second.exitStatus, 0);
        EXPECT_EQ(result.output, progress(kind.progressKind, name) + kind.readMessage + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(holdsBytes(file, convertedBy(kind, before)));
        EXPECT_EQ(statusOf(file).st_ino, secondsFile) << "the second run's file is not the one under the name";
        EXPECT_EQ(folder.names(), std::vector<std::string>{name});
        fs::remove(file);
    }
}

// What another process leaves under a name: the file (its inode), its bytes and its mode.
struct LeftUnderName {
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    Bytes bytes;

    bool operator==(const LeftUnderName&) const = default;
};

void PrintTo(const LeftUnderName& left, std::ostream* out)
{
    *out << "inode " << left.inode << ", mode 0" << std::oct << left.mode << std::dec << ", owner " << left.owner
         << ":" << left.group << ", " << left.bytes.size() << " bytes";
}

LeftUnderName leftUnder(const fs::path& name)
{
    const struct stat status = statusOf(name);
    return {status.st_ino, status.st_mode, status.st_uid, status.st_gid, readFile(name)};
}

// The kernel stamps a change with a clock that moves in ticks; a change made in the tick in which
// the file was written could leave its times as they were, and so go unseen by anyone.
void waitUntilAChangeMovesTheTimes(const fs::path& file)
{
    const struct stat status = statusOf(file);
    const auto notAfter = [](const timespec& a, const timespec& b) {
        return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
    };
    timespec now{};
    while (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
           (notAfter(now, status.st_mtim) || notAfter(now, status.st_ctim)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Changes another process makes to the file while the tool works on it.
void changeMode(const fs::path& file)
{
    if (::chmod(file.c_str(), 0600) != 0)
        throw std::runtime_error("cannot chmod " + file.string());
}

void overwriteSameSize(const fs::path& file)
{
    const Bytes other(fs::file_size(file), 0x5A);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::pwrite(fd, other.data(), other.size(), 0) == static_cast<ssize_t>(other.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw std::runtime_error("cannot overwrite " + file.string());
}

void appendRecord(const fs::path& file)
{
    append(file, wordBytes({0x7FFF}));
}

// Seen only in the size: the modification time is set back to what it was.
void appendWithTheTimeSetBack(const fs::path& file)
{
    const struct stat before = statusOf(file);
    appendRecord(file);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the times of " + file.string());
}

// Root gives the file to another owner, or only to another group.
void changeOwner(const fs::path& file)
{
    if (::chown(file.c_str(), 65534, static_cast<gid_t>(-1)) != 0)
        throw std::runtime_error("cannot chown " + file.string());
}

void changeGroup(const fs::path& file)
{
    if (::chown(file.c_str(), static_cast<uid_t>(-1), 65534) != 0)
        throw std::runtime_error("cannot chgrp " + file.string());
}

bool needsRoot(void (*change)(const fs::path&))
{
    return change == changeOwner || change == changeGroup;
}

void removeName(const fs::path& file)
{
    fs::remove(file);
}

// Another name for the file: a new file under the old name would leave that one with the old bytes.
void linkAnotherName(const fs::path& file)
{
    fs::create_hard_link(file, file.parent_path() / "another-name");
}

// Shows only in the change time: neither the bytes, the mode nor the owner move.
void setAnAttribute(const fs::path& file)
{
    if (const int refused = setAttribute(file, "user.note", "theirs"); refused != 0)
        throw std::runtime_error("cannot set an attribute on " + file.string() + ": " + std::strerror(refused));
}

// Another writer's new file, of other bytes, takes the name.
void replaceByRename(const fs::path& file)
{
    const fs::path other = file.parent_path() / "other-writer.new";
    writeFile(other, Bytes(fs::file_size(file), 0xA5));
    fs::rename(other, file);
}

struct ConcurrentCase {
    std::string name;
    Moment moment;
    bool secondLink; // then the file is written in place, not replaced
    void (*change)(const fs::path& file);
};

void PrintTo(const ConcurrentCase& concurrentCase, std::ostream* out)
{
    *out << concurrentCase.name;
}

// The moments a change can come at: while the file is read, and for a file that is replaced, also
// after every check before the swap, as the tool is about to make it.
const std::vector<ConcurrentCase> concurrentCases{
    {"ModeChangedDuringTheRead", Moment::fileRead, false, changeMode},
    {"OverwrittenDuringTheRead", Moment::fileRead, false, overwriteSameSize},
    {"ReplacedDuringTheRead", Moment::fileRead, false, replaceByRename},
    {"LinkedDuringTheRead", Moment::fileRead, false, linkAnotherName},
    {"AttributeSetDuringTheRead", Moment::fileRead, false, setAnAttribute},
    {"OverwrittenJustBeforeTheSwap", Moment::beforeRename, false, overwriteSameSize},
    {"AppendedJustBeforeTheSwap", Moment::beforeRename, false, appendRecord},
    {"AppendedWithTheTimeSetBackJustBeforeTheSwap", Moment::beforeRename, false, appendWithTheTimeSetBack},
    {"OwnerChangedJustBeforeTheSwap", Moment::beforeRename, false, changeOwner},
    {"GroupChangedJustBeforeTheSwap", Moment::beforeRename, false, changeGroup},
    {"ReplacedJustBeforeTheSwap", Moment::beforeRename, false, replaceByRename},
    {"ModeChangedJustBeforeTheSwap", Moment::beforeRename, false, changeMode},
    {"RemovedJustBeforeTheSwap", Moment::beforeRename, false, removeName},
    {"LinkedJustBeforeTheSwap", Moment::beforeRename, false, linkAnotherName},
    {"ModeChangedDuringTheReadOfAFileWithTwoLinks", Moment::fileRead, true, changeMode},
    {"OverwrittenDuringTheReadOfAFileWithTwoLinks", Moment::fileRead, true, overwriteSameSize},
    {"AppendedDuringTheReadOfAFileWithTwoLinks", Moment::fileRead, true, appendRecord},
    {"ReplacedDuringTheReadOfAFileWithTwoLinks", Moment::fileRead, true, replaceByRename},
};

class ChangedByAnotherProcess : public ToolTest,
                                public ::testing::WithParamInterface<std::tuple<ConcurrentCase, ConverterKind>> {};

// Whatever the other process did, and whenever, the file and every name of it stay as that
// process left them, and the run says the file could not be read as it was.
TEST_P(ChangedByAnotherProcess, IsLeftAsTheOtherProcessLeftIt)
{
    // Named, not bound as a structure: the lambda below captures it, which C++20 before clang 16 forbids.
    const auto& concurrentCase = std::get<0>(GetParam());
    const auto& kind = std::get<1>(GetParam());
    if (needsRoot(concurrentCase.change) && !runningAsRoot())
        GTEST_SKIP() << "needs root to give the file to another owner or group";
    const std::string name = "level" + kind.suffix;
    const fs::path file = folder.write(name, variedBytes(4096));
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    std::vector<std::string> names{name};
    if (concurrentCase.secondLink) {
        names.push_back("second" + kind.suffix);
        fs::create_hard_link(file, folder.path() / names.back());
    }
    waitUntilAChangeMovesTheTimes(file);
    std::map<std::string, LeftUnderName> left;

    const std::optional<HeldRun> held =
        runTracedToolHeldAt(concurrentCase.moment, file, {kind.flag, name}, folder.path(), [&] {
            concurrentCase.change(file);
            // Every name the other process left, not the tool's temporary.
            for (const std::string& each : folder.names())
                if (each.rfind(".tileport-", 0) != 0)
                    left[each] = leftUnder(folder.path() / each);
        });

    if (!held)
        GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
    ASSERT_TRUE(held->reached) << "the run never came to the moment of the change";
    EXPECT_EQ(held->result.output, progress(kind.progressKind, name) + kind.readMessage + "\n");
    EXPECT_EQ(held->result.exitStatus, 1);
    std::vector<std::string> namesLeft;
    for (const auto& [each, what] : left) {
        EXPECT_EQ(leftUnder(folder.path() / each), what) << each;
        namesLeft.push_back(each);
    }
    EXPECT_EQ(folder.names(), namesLeft);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedByAnotherProcess,
                         ::testing::Combine(::testing::ValuesIn(concurrentCases),
                                            ::testing::ValuesIn(converterKinds())),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + std::get<1>(info.param).progressKind;
                         });

// Another process holds a read lease on the file and gives it up when the kernel tells it
// that someone opens the file for writing, as a file server does.
class LeaseHolder {
public:
    explicit LeaseHolder(const fs::path& file)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        child = ::fork();
        if (child < 0)
            throw std::runtime_error("fork failed");
        if (child == 0) {
            ::close(ready[0]);
            holdUntilBroken(file, ready[1]);
        }
        ::close(ready[1]);
        int error = 0;
        if (::read(ready[0], &error, sizeof error) != static_cast<ssize_t>(sizeof error))
            error = EIO;
        ::close(ready[0]);
        refusal = error;
    }

    ~LeaseHolder()
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    // 0 once the lease is held, else why it could not be taken.
    [[nodiscard]] int refused() const { return refusal; }

    // Whether the holder was told of the break and let go.
    bool letGo()
    {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, 0);
        child = -1;
        return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    [[noreturn]] static void holdUntilBroken(const fs::path& file, int ready)
    {
        sigset_t breaking;
        sigemptyset(&breaking);
        sigaddset(&breaking, SIGIO);
        ::sigprocmask(SIG_BLOCK, &breaking, nullptr);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const int error = (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) ? errno : 0;
        (void)!::write(ready, &error, sizeof error);
        if (error != 0)
            ::_exit(2);
        const timespec generous{120, 0};
        const bool told = ::sigtimedwait(&breaking, nullptr, &generous) == SIGIO;
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::_exit(told ? 0 : 3);
    }

    pid_t child = -1;
    int refusal = 0;
};

TEST_F(ConcurrentChange, LeaseHeldByAnotherProcessIsWaitedFor)
{
    const fs::path file = folder.write("leased.map", sampleMap);
    LeaseHolder holder(file);
    if (holder.refused() != 0)
        GTEST_SKIP() << "cannot take a lease on a file here: " << std::strerror(holder.refused());

    const RunResult result = run({"-m", "leased.map"});

    EXPECT_EQ(result.output, progress("map", "leased.map") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("leased.map"), sampleMapConverted);
    EXPECT_TRUE(holder.letGo());
}

} // namespace

} // namespace tileport
