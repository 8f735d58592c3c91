#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/linux/fileEvents.hpp"
#include "tests/support/linux/injectedFaults.hpp"
#include "tests/support/linux/pausingToolTest.hpp"

#include <csignal>
#include <ostream>
#include <sys/inotify.h>

namespace tileport {

namespace {

using Signals = PausingToolTest;

// Once the reader has gone, the progress goes nowhere, but every file is still converted,
// each once, and the status says so.
TEST_F(Signals, ReaderThatGoesAwayDoesNotStopTheRun)
{
    folder.write("a.map", sampleMap);
    const Bytes middle = variedBytes(slowFileSize);
    folder.write("b.map", middle);
    folder.write("c.map", sampleMap);

    // Held while b.map is read, so that the reader surely goes before the next line comes.
    const RunResult result =
        runPausedWhileReading(folder.path() / "b.map", {"-m", "a.map", "-m", "b.map", "-m", "c.map"},
                              [](StartedRun& tool) {
                                  EXPECT_EQ(tool.readLine(), progress("map", "a.map") + "Success.\n");
                                  tool.stopReading();
                              });

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(folder.read("a.map"), sampleMapConverted);
    EXPECT_TRUE(holdsBytes(folder.path() / "b.map", convertedBy(mapKind, middle)));
    EXPECT_EQ(folder.read("c.map"), sampleMapConverted);
}

struct EndingSignal {
    int number;
    const char* name;
};

void PrintTo(const EndingSignal& signal, std::ostream* out)
{
    *out << signal.name;
}

class EndingSignals : public ToolTest, public ::testing::WithParamInterface<EndingSignal> {};

// Any signal that ends a process and can be caught: the temporary goes first, and the process
// then ends of that signal. The file's line was out before the work began, so even a stopped
// run shows which file it was working on. The run is held a while at the swap, so that the
// signal surely comes while the temporary has its name.
TEST_P(EndingSignals, SignalDuringTheWriteLeavesNoTemporary)
{
    const int signal = GetParam().number;
    if (!toolEmulator().empty() && (signal == SIGILL || signal == SIGRTMAX))
        GTEST_SKIP() << (signal == SIGILL ? "under qemu-user a blocked SIGILL ends the process at once"
                                          : "qemu-user keeps SIGRTMAX for itself and refuses to send it");
    const Bytes before = variedBytes(slowFileSize);
    folder.write("big.raw", before);
    RunOptions options;
    options.coreSizeLimit = 0;

    FileEvents created(folder.path(), IN_CREATE);
    StartedRun tool = [&] {
        const InjectedFaults faults({{"TILEPORT_FAULT_PAUSE", std::string("300")}});
        return start({"-t", "big.raw"}, options);
    }();
    created.waitFor(".tileport-");
    tool.signal(signal);
    const RunResult result = tool.finish();

    EXPECT_EQ(result.signal, signal);
    EXPECT_EQ(result.output, progress("tileset", "big.raw"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"big.raw"});
    const Bytes left = folder.read("big.raw");
    EXPECT_TRUE(left == before || left == convertedBy(tileKind, before)) << "the file holds a mix";
}

INSTANTIATE_TEST_SUITE_P(CaughtByDefaultEnding, EndingSignals,
                         // SIGSEGV, SIGBUS and SIGFPE are left out: the sanitizers catch them.
                         ::testing::Values(EndingSignal{SIGHUP, "HangUp"}, EndingSignal{SIGINT, "Interrupt"},
                                           EndingSignal{SIGQUIT, "Quit"}, EndingSignal{SIGILL, "IllegalInstruction"},
                                           EndingSignal{SIGTRAP, "Trap"}, EndingSignal{SIGABRT, "Abort"},
                                           EndingSignal{SIGUSR1, "User1"}, EndingSignal{SIGTERM, "Terminate"},
                                           EndingSignal{SIGSTKFLT, "StackFault"}, EndingSignal{SIGIO, "InputOutput"},
                                           EndingSignal{SIGPWR, "PowerFailure"}, EndingSignal{SIGSYS, "BadSystemCall"},
                                           EndingSignal{SIGUSR2, "User2"}, EndingSignal{SIGALRM, "Alarm"},
                                           EndingSignal{SIGXCPU, "CpuLimit"},
                                           EndingSignal{SIGVTALRM, "VirtualAlarm"},
                                           EndingSignal{SIGPROF, "Profiling"},
                                           EndingSignal{SIGRTMIN, "FirstRealTime"},
                                           EndingSignal{SIGRTMAX, "LastRealTime"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace tileport
