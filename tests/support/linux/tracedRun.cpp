#include "tests/support/linux/tracedRun.hpp"

#include "tests/support/childProcess.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

bool isRead(long call)
{
    return call == SYS_read || call == SYS_pread64 || call == SYS_readv || call == SYS_preadv ||
           call == SYS_preadv2;
}

// Whether the tool's descriptor is open on the file.
bool descriptorIsFile(pid_t tool, std::uint64_t fd, const struct stat& file)
{
    struct stat open {};
    const std::string link = "/proc/" + std::to_string(tool) + "/fd/" + std::to_string(fd);
    return ::stat(link.c_str(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino;
}

} // namespace

SystemCallStop systemCallStop(pid_t tool)
{
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, tool, sizeof info, &info) <= 0)
        throw std::runtime_error("PTRACE_GET_SYSCALL_INFO refused");
    SystemCallStop stop;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
        return stop;
    stop.entry = true;
    stop.number = static_cast<long>(info.entry.nr);
    std::copy(std::begin(info.entry.args), std::end(info.entry.args), stop.arguments.begin());
    return stop;
}

bool isRename(long call)
{
    return call == SYS_rename || call == SYS_renameat || call == SYS_renameat2;
}

std::string pathEntered(pid_t tool, const SystemCallStop& stop)
{
    if (!stop.entry)
        return {};
    // Which argument is the path: the first, or the second after a folder's descriptor.
    std::optional<std::size_t> argument;
    switch (stop.number) {
    case SYS_openat:
    case SYS_openat2:
    case SYS_newfstatat:
    case SYS_statx:
    case SYS_readlinkat:
    case SYS_faccessat:
    case SYS_faccessat2:
    case SYS_mkdirat:
        argument = 1;
        break;
#ifdef SYS_open
    case SYS_open:
    case SYS_stat:
    case SYS_lstat:
    case SYS_readlink:
    case SYS_access:
    case SYS_mkdir:
        argument = 0;
        break;
#endif
    default:
        return {};
    }
    const std::string memory = "/proc/" + std::to_string(tool) + "/mem";
    const int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read the traced tool's memory: " + memory);
    std::string path(PATH_MAX, '\0');
    const ssize_t got = ::pread(fd, path.data(), path.size(), static_cast<off_t>(stop.arguments[*argument]));
    ::close(fd);
    path.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    path.resize(std::min(path.size(), path.find('\0')));
    return path;
}

std::optional<HeldRun> runTracedToolHeldAt(Moment moment, const std::filesystem::path& file,
                                           const std::vector<std::string>& arguments,
                                           const std::filesystem::path& folder,
                                           const std::function<void()>& meanwhile, Program program)
{
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0)
        throw std::runtime_error("cannot stat " + file.string());
    bool reached = false;
    bool readingTheFile = false;
    std::optional<RunResult> result = runTracedTool(arguments, folder, {}, [&](pid_t tool) {
        if (reached)
            return;
        const SystemCallStop stop = systemCallStop(tool);
        if (moment == Moment::beforeRename) {
            reached = stop.entry && isRename(stop.number);
        } else if (moment == Moment::folderListed) {
            reached = stop.entry && stop.number == SYS_getdents64;
        } else if (stop.entry) {
            readingTheFile = isRead(stop.number) && descriptorIsFile(tool, stop.arguments[0], target);
            return;
        } else {
            reached = readingTheFile;
        }
        if (reached)
            meanwhile();
    }, program);
    if (!result)
        return std::nullopt;
    return HeldRun{*result, reached};
}

std::optional<RunResult> runTracedTool(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                                       const std::vector<int>& closed, const std::function<void(pid_t)>& atEachCall,
                                       Program program)
{
    const std::filesystem::path tool = toolPath(program, false);
    std::vector<std::string> argvStrings{program == Program::tileview   ? "tileview"
                                         : program == Program::tileconv ? "tileconv"
                                                                        : "tileport"};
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
