#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/toolTest.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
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

using ConcurrentChange = ToolTest;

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
        const RunResult result =
            runPausedWhileReading(file, {kind.flag, name}, [&](StartedRun&) { second = run({kind.flag, name}); });

        EXPECT_EQ(second.output, progress(kind.progressKind, name) + "Success.\n");
        EXPECT_EQ(second.exitStatus, 0);
        EXPECT_EQ(result.output, progress(kind.progressKind, name) + kind.readMessage + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(holdsBytes(file, convertedBy(kind, before)));
        EXPECT_EQ(folder.names(), std::vector<std::string>{name});
        fs::remove(file);
    }
}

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
