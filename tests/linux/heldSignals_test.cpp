#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/linux/fileEvents.hpp"
#include "tests/support/linux/injectedFaults.hpp"
#include "tests/support/toolTest.hpp"
#include "tests/support/linux/tracedRun.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using HeldSignals = ToolTest;

// A swap, or where there is none a plain rename, that fails (an I/O error) leaves the temporary to
// be removed: a signal that came while it had its name ends the run only once it is gone.
TEST_F(HeldSignals, SignalBeforeAFailedSwapOrRenameEndsTheRunOnlyOnceTheTemporaryIsGone)
{
    const Bytes before = variedBytes(slowFileSize);
    folder.write("big.raw", before);
    RunOptions options;
    options.coreSizeLimit = 0;

    FileEvents created(folder.path(), IN_CREATE);
    StartedRun tool = [&] {
        const InjectedFaults faults(
            {{"TILEPORT_FAULT_PAUSE", std::string("300")}, {"TILEPORT_FAULT_EXCHANGE", fromCall(1, EIO)},
             {"TILEPORT_FAULT_RENAME", std::to_string(EIO)}});
        return start({"-t", "big.raw"}, options);
    }();
    created.waitFor(".tileport-");
    tool.signal(SIGTERM);
    const RunResult result = tool.finish();

    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"big.raw"});
    EXPECT_TRUE(holdsBytes(folder.path() / "big.raw", before));
}

// Whether the tool's descriptor is open on a temporary with a name.
bool isNamedTemporary(pid_t tool, std::uint64_t fd)
{
    std::string target(PATH_MAX, '\0');
    const std::string link = "/proc/" + std::to_string(tool) + "/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0)
        return false;
    target.resize(static_cast<std::size_t>(length));
    return target.find("/.tileport-") != std::string::npos && target.find("(deleted)") == std::string::npos;
}

// A file of 1 MiB or less has its temporary's name from the start: a signal during its write
// must wait for the temporary to take the file's place or go, as one at the swap does.
TEST_F(HeldSignals, SignalDuringTheWriteOfASmallFileLeavesNoTemporary)
{
    const Bytes before = variedBytes(4096);
    const fs::path file = folder.write("small.map", before);
    bool sent = false;

    const std::optional<RunResult> result = runTracedTool({"-m", "small.map"}, folder.path(), {}, [&](pid_t tool) {
        const SystemCallStop stop = systemCallStop(tool);
        if (sent || !stop.entry || (stop.number != SYS_write && stop.number != SYS_pwrite64) ||
            !isNamedTemporary(tool, stop.arguments[0]))
            return;
        sent = true;
        ::kill(tool, SIGTERM);
    });

    if (!result)
        GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
    ASSERT_TRUE(sent) << "the tool never wrote a named temporary";
    EXPECT_EQ(result->signal, SIGTERM);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"small.map"});
    const Bytes left = readFile(file);
    EXPECT_TRUE(left == before || left == convertedBy(mapKind, before)) << "the file holds a mix";
}

} // namespace

} // namespace tileport
