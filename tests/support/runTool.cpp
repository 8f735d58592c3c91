#include "tests/support/runTool.hpp"

#include "tests/support/childProcess.hpp"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX gives it no header of its own.
extern char** environ;

namespace tileport {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t nobody = 65534;
constexpr const char* emulator = TILEPORT_TOOL_EMULATOR;
// Far beyond any run of the tests, short enough that a hung one ends.
constexpr auto generousWait = std::chrono::seconds(120);

[[noreturn]] void failInChild(const char* what)
{
    const std::string text = std::string("test harness: ") + what + " failed\n";
    (void)!::write(2, text.data(), text.size());
    ::_exit(127);
}

// The tool's environment, made before the fork: the harness's own. Under the sanitizers, whose
// shadow memory does not fit under an address-space limit, the limit instead makes their
// allocator refuse any one allocation above it, as malloc refuses it under the limit; its
// warning that it did goes to a log in the run's folder, not to the tool's standard error.
class ToolEnvironment {
public:
    explicit ToolEnvironment([[maybe_unused]] const RunOptions& options)
    {
        std::string limited;
#if defined(TILEPORT_SANITIZE)
        if (options.addressSpaceLimit)
            limited = ":allocator_may_return_null=1:max_allocation_size_mb=" +
                      std::to_string(*options.addressSpaceLimit >> 20) + ":log_path=sanitizer-log";
#endif
        constexpr std::string_view asan = "ASAN_OPTIONS=";
        bool found = false;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            entries_.emplace_back(*entry);
            if (entries_.back().starts_with(asan)) {
                entries_.back() += limited;
                found = true;
            }
        }
        if (!found && !limited.empty())
            entries_.push_back(std::string(asan) + limited.substr(1));
        for (std::string& entry : entries_)
            pointers_.push_back(entry.data());
        pointers_.push_back(nullptr);
    }

    [[nodiscard]] char* const* get() const noexcept { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// Runs in the forked child: only calls that are safe there.
[[noreturn]] void execTool(const std::vector<std::string>& arguments, const RunOptions& options,
                           const std::filesystem::path& tool, const ToolEnvironment& environment)
{
    if (::chdir(options.folder.c_str()) != 0)
        failInChild("chdir");
    if (options.fileSizeLimit) {
        const auto bytes = static_cast<rlim_t>(*options.fileSizeLimit);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            failInChild("setrlimit");
    }
#if !defined(TILEPORT_SANITIZE)
    if (options.addressSpaceLimit) {
        const auto bytes = static_cast<rlim_t>(*options.addressSpaceLimit);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            failInChild("setrlimit");
    }
#endif
    if (options.coreSizeLimit) {
        const auto bytes = static_cast<rlim_t>(*options.coreSizeLimit);
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_CORE, &limit) != 0)
            failInChild("setrlimit");
    }
    if (options.ignoreFileSizeSignal)
        ::signal(SIGXFSZ, SIG_IGN);
    if (options.unprivileged && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            failInChild("dropping privileges");
    }
    std::vector<char*> argv;
    // A cross-built tool runs under the emulator, which cannot follow an exec by itself; qemu-user
    // gives the tool argument zero from -0.
    const bool emulated = *emulator != '\0' && options.otherProgram.empty();
    if (emulated) {
        argv.push_back(const_cast<char*>(emulator));
        argv.push_back(const_cast<char*>("-0"));
    }
    argv.push_back(const_cast<char*>(options.invocationName.c_str()));
    if (emulated)
        argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execve(emulated ? emulator : tool.c_str(), argv.data(), environment.get());
    failInChild("exec");
}

void redirectOutput(const RunOptions& options)
{
    if (options.closeOutput) {
        ::close(1);
        return;
    }
    if (options.outputFile) {
        const int fd = ::open(options.outputFile->c_str(),
                              options.outputFileKept ? O_RDWR | O_CREAT : O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0)
            failInChild("redirecting output");
        ::close(fd);
    }
}

// False once the other end is closed.
bool readSome(int fd, std::string& into)
{
    std::array<char, 4096> chunk{};
    ssize_t got = 0;
    do
        got = ::read(fd, chunk.data(), chunk.size());
    while (got < 0 && errno == EINTR);
    if (got > 0)
        into.append(chunk.data(), static_cast<std::size_t>(got));
    return got > 0;
}

// Reads both until they close; false if the deadline passes first. A descriptor of -1 is
// skipped.
bool collect(int outFd, int errFd, RunResult& result, Clock::time_point deadline)
{
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    int open = (outFd >= 0) + (errFd >= 0);
    while (open > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            for (const pollfd& entry : fds)
                if (entry.fd >= 0)
                    ::close(entry.fd);
            return false;
        }
        const auto wait = static_cast<int>(left.count());
        if (::poll(fds.data(), fds.size(), wait) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (auto& entry : fds) {
            if (entry.fd < 0 || entry.revents == 0)
                continue;
            std::string& into = entry.fd == outFd ? result.output : result.errors;
            if (!readSome(entry.fd, into)) {
                ::close(entry.fd);
                entry.fd = -1;
                --open;
            }
        }
    }
    return true;
}

void decodeStatus(int status, RunResult& result)
{
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

} // namespace

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

std::filesystem::path toolPath(Program program, bool unprivileged)
{
    const std::filesystem::path built = program == Program::tileport   ? TILEPORT_EXE
                                        : program == Program::tileview ? TILEVIEW_EXE
                                                                       : TILECONV_EXE;
    if (!unprivileged || !runningAsRoot())
        return built;
    // The build folder may be closed to other users; copies in the temporary folder are not.
    struct Copies {
        Copies()
        {
            std::string made = (std::filesystem::temp_directory_path() / "tileport-tool-XXXXXX").string();
            if (::mkdtemp(made.data()) == nullptr)
                throw std::runtime_error("mkdtemp failed");
            folder = made;
            std::filesystem::permissions(folder, std::filesystem::perms(0755));
        }
        ~Copies()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        std::filesystem::path folder;
    };
    static const Copies copies;
    const std::filesystem::path copy = copies.folder / built.filename();
    if (!std::filesystem::exists(copy)) {
        std::filesystem::copy_file(built, copy);
        std::filesystem::permissions(copy, std::filesystem::perms(0755));
    }
    return copy;
}

std::optional<std::uintmax_t> sizeBeyondCommittableMemory()
{
    return std::nullopt;
}

void resizeSparse(const std::filesystem::path& file, std::uintmax_t size)
{
    std::filesystem::resize_file(file, size);
}

std::string toolEmulator()
{
    return emulator;
}

std::string toolCommand(Program program, bool unprivileged)
{
    // Appended piece by piece: gcc 12 sees a false -Wrestrict in "..." + std::string.
    std::string command;
    if (*emulator != '\0')
        command.append("\"").append(emulator).append("\" ");
    return command.append("\"").append(toolPath(program, unprivileged).string()).append("\"");
}

RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options)
{
    return StartedRun(arguments, options).finish();
}

pid_t startTool(const std::vector<std::string>& arguments, const RunOptions& options)
{
    const std::filesystem::path tool = toolPath(options.program, options.unprivileged);
    const ToolEnvironment environment(options);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0)
            failInChild("redirecting output");
        redirectOutput(options);
        execTool(arguments, options, tool, environment);
    }
    return child;
}

StartedRun::StartedRun(const std::vector<std::string>& arguments, const RunOptions& options)
{
    const std::filesystem::path tool =
        options.otherProgram.empty() ? toolPath(options.program, options.unprivileged) : options.otherProgram;
    const ToolEnvironment environment(options);
    const PipedChild child = forkWithPipes([&] {
        redirectOutput(options);
        execTool(arguments, options, tool, environment);
    });
    pid_ = child.pid;
    output_ = child.output;
    errors_ = child.errors;
}

StartedRun::~StartedRun()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (output_ >= 0)
        ::close(output_);
    if (errors_ >= 0)
        ::close(errors_);
}

void StartedRun::signal(int signal) const
{
    if (::kill(pid_, signal) != 0)
        throw std::runtime_error("kill failed");
}

std::string StartedRun::readLine()
{
    std::string& output = result_.output;
    std::size_t end = output.find('\n');
    while (end == std::string::npos) {
        pollfd ready{output_, POLLIN, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(generousWait).count()));
        if (got == 0)
            throw std::runtime_error("the tool wrote no whole line");
        if (got < 0 && errno != EINTR)
            throw std::runtime_error("poll failed");
        if (got > 0 && !readSome(output_, output))
            throw std::runtime_error("the tool closed its output before a whole line");
        end = output.find('\n');
    }
    std::string line = output.substr(0, end + 1);
    output.erase(0, end + 1);
    return line;
}

void StartedRun::stopReading()
{
    ::close(output_);
    output_ = -1;
}

RunResult StartedRun::finish()
{
    const auto deadline = Clock::now() + generousWait;
    bool ended = collect(output_, errors_, result_, deadline);
    output_ = -1; // both closed by collect
    errors_ = -1;
    int status = 0;
    pid_t reaped = 0;
    while (ended && (reaped = ::waitpid(pid_, &status, WNOHANG)) == 0) {
        ended = Clock::now() < deadline;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("the tool did not end; it was killed");
    }
    if (reaped < 0)
        throw std::runtime_error("waitpid failed");
    pid_ = -1;
    decodeStatus(status, result_);
    return result_;
}

} // namespace tileport
