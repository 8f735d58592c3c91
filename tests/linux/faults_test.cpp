#include "tests/support/contentPatterns.hpp"
#include "tests/support/linux/smallFileSystem.hpp"
#include "tests/support/toolTest.hpp"

#include <chrono>
#include <cstring>
#include <tuple>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void removeLeftovers(const ScratchFolder& folder)
{
    for (const std::string& name : folder.names())
        if (name.rfind(".tileport-", 0) == 0)
            fs::remove(folder.path() / name);
}

class Faults : public ToolTest {
protected:
    // Sends the signal at moments spread over one whole run, from before the read to after
    // the rename, and checks that the file always holds all of its old bytes or all of its
    // new ones. Then, should a loaded machine have made every run slower than the one
    // measured, later ones until a signal has also come after the rename.
    void signalAtAnyMoment(int signal, bool leftoversAllowed)
    {
        const Bytes before = variedBytes(48 << 20);
        const Bytes after = convertedBy(tileKind, before);
        RunOptions options;
        options.folder = folder.path();

        folder.write("big.raw", before);
        const auto start = Clock::now();
        ASSERT_EQ(runTool({"-t", "big.raw"}, options).exitStatus, 0);
        const auto wholeRun = Clock::now() - start;
        ASSERT_EQ(folder.read("big.raw"), after);

        constexpr int spread = 12;
        constexpr int most = 30;
        int sawOld = 0;
        int sawNew = 0;
        for (int k = 0; k < most && (k < spread || sawNew == 0 || sawOld == 0); ++k) {
            SCOPED_TRACE("signal " + std::to_string(k));
            const auto delay = k < spread ? wholeRun * k / (spread - 2) : wholeRun * (k - spread + 2);
            folder.write("big.raw", before);
            const pid_t child = startTool({"-t", "big.raw"}, options);
            std::this_thread::sleep_for(delay);
            ::kill(child, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == signal)
                << "status " << status;
            const Bytes left = folder.read("big.raw");
            const bool isOld = left == before;
            const bool isNew = left == after;
            ASSERT_TRUE(isOld || isNew) << "the file holds a mix of " << left.size() << " bytes";
            sawOld += isOld;
            sawNew += isNew;
            if (leftoversAllowed)
                removeLeftovers(folder);
            ASSERT_EQ(folder.names(), std::vector<std::string>{"big.raw"});
        }
        // Otherwise the signals all missed the run and proved nothing.
        EXPECT_GT(sawOld, 0);
        EXPECT_GT(sawNew, 0);
    }
};

// Nothing can run on SIGKILL: a temporary file may be left, but never a damaged file.
TEST_F(Faults, KilledAtAnyMomentTheFileIsOldOrNew)
{
    signalAtAnyMoment(SIGKILL, true);
}

// Stopped as Ctrl-C, kill or a closed terminal stop it, the run also leaves nothing behind.
TEST_F(Faults, InterruptedAtAnyMomentNothingIsLeftBehind)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        signalAtAnyMoment(signal, false);
    }
}

// A small file system of its own, mounted where the test may (as root); skipped otherwise.
class FullDisk : public ToolTest {
protected:
    void SetUp() override
    {
        if (!small.mounted())
            GTEST_SKIP() << small.unavailableReason();
    }

    fs::path mountPoint = folder.path() / "small";
    SmallFileSystem small{mountPoint, "1m"};
};

TEST_F(FullDisk, NewCopyThatDoesNotFitLeavesTheOriginal)
{
    const Bytes before = variedBytes(640 << 10);
    for (const auto& [flag, name, message] :
         {std::tuple{"-t", "small/tiles.raw", "Error writing tile data file"},
          std::tuple{"-m", "small/level.map", "Error writing file"}}) {
        SCOPED_TRACE(flag);
        folder.write(name, before);

        const RunResult result = run({flag, name});

        EXPECT_EQ(result.output.substr(result.output.find("...   ") + 6), std::string(message) + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.read(name), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(mountPoint), fs::directory_iterator()), 1);
        fs::remove(folder.path() / name);
    }
}

} // namespace

} // namespace tileport
