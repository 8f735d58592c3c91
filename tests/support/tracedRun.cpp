#include "tests/support/tracedRun.hpp"

#include "tests/support/childProcess.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tileport {

namespace {

constexpr int tracingRefused = 126;

// Leak checking stops the world with ptrace, which a traced process cannot do; the other
// tests check the tool for leaks.
std::vector<std::string> environmentWithoutLeakChecks()
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    const auto asan = std::find_if(environment.begin(), environment.end(),
                                   [](const std::string& entry) { return entry.starts_with("ASAN_OPTIONS="); });
    if (asan == environment.end())
        environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    else
        *asan += ":detect_leaks=0";
    return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked child: only calls that are safe there.
[[noreturn]] void execTraced(const std::filesystem::path& folder, const std::vector<int>& closed,
                             const std::filesystem::path& tool, char* const* argv, char* const* envp)
{
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    for (const int fd : closed)
        ::close(fd);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        ::_exit(tracingRefused);
    // Stopped until the parent has set its tracing options.
    ::raise(SIGSTOP);
    ::execve(tool.c_str(), argv, envp);
    ::_exit(127);
}

void drain(int fd, std::string& into)
{
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    while ((got = ::read(fd, chunk.data(), chunk.size())) > 0)
        into.append(chunk.data(), static_cast<std::size_t>(got));
}

} // namespace

std::optional<RunResult> runTracedTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                                       const std::vector<int>& closed, const std::function<void(pid_t)>& atEachCall)
{
    const std::filesystem::path tool = toolPath(Program::tileport, false);
    std::vector<std::string> argvStrings{"tileport"};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = environmentWithoutLeakChecks();
    const std::vector<char*> argv = pointersTo(argvStrings);
    const std::vector<char*> envp = pointersTo(environment);
    const PipedChild traced =
        forkWithPipes([&] { execTraced(folder, closed, tool, argv.data(), envp.data()); });
    const pid_t child = traced.pid;
    // Read as the tool goes, so that it never waits on a full pipe while stopped.
    ::fcntl(traced.output, F_SETFL, O_NONBLOCK);
    ::fcntl(traced.errors, F_SETFL, O_NONBLOCK);

    RunResult result;
    int status = waitForChild(child);
    if (!WIFSTOPPED(status)) {
        ::close(traced.output);
        ::close(traced.errors);
        if (WIFEXITED(status) && WEXITSTATUS(status) == tracingRefused)
            return std::nullopt;
        throw std::runtime_error("the traced child did not start");
    }
    if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL) !=
        0)
        throw std::runtime_error("ptrace options refused");
    int signalToDeliver = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, signalToDeliver) != 0)
            throw std::runtime_error("ptrace failed");
        signalToDeliver = 0;
        status = waitForChild(child);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        drain(traced.output, result.output);
        drain(traced.errors, result.errors);
        if (WSTOPSIG(status) == (SIGTRAP | 0x80))
            atEachCall(child);
        else if (status >> 16 == 0) // a signal for the tool, not a tracing event
            signalToDeliver = WSTOPSIG(status);
    }
    drain(traced.output, result.output);
    drain(traced.errors, result.errors);
    ::close(traced.output);
    ::close(traced.errors);
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else
        result.signal = WTERMSIG(status);
    return result;
}

} // namespace tileport
