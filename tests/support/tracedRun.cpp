#include "tests/support/tracedRun.hpp"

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
[[noreturn]] void execTraced(const std::filesystem::path& folder, const std::vector<int>& closed, int out, int err,
                             const std::filesystem::path& tool, char* const* argv, char* const* envp)
{
    if (::chdir(folder.c_str()) != 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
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

int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    return status;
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
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        execTraced(folder, closed, out[1], err[1], tool, argv.data(), envp.data());
    ::close(out[1]);
    ::close(err[1]);
    // Read as the tool goes, so that it never waits on a full pipe while stopped.
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);

    RunResult result;
    int status = waitFor(child);
    if (!WIFSTOPPED(status)) {
        ::close(out[0]);
        ::close(err[0]);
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
        status = waitFor(child);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        drain(out[0], result.output);
        drain(err[0], result.errors);
        if (WSTOPSIG(status) == (SIGTRAP | 0x80))
            atEachCall(child);
        else if (status >> 16 == 0) // a signal for the tool, not a tracing event
            signalToDeliver = WSTOPSIG(status);
    }
    drain(out[0], result.output);
    drain(err[0], result.errors);
    ::close(out[0]);
    ::close(err[0]);
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else
        result.signal = WTERMSIG(status);
    return result;
}
