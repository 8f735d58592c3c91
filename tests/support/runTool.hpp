#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/types.h>
#endif

namespace tileport {

enum class Program { tileport, tileview, tileconv };

// How the tool is started: always as a separate process, in a folder of the test's.
struct RunOptions {
    std::filesystem::path folder;
    Program program = Program::tileport;
    std::string invocationName = "tileport";
    // Another program to run instead of the built one, such as the build tool.
    std::filesystem::path otherProgram;
    // As root, run as the user nobody, so that permission bits really stop writes.
    bool unprivileged = false;
    // Limits in bytes: RLIMIT_FSIZE and RLIMIT_CORE on POSIX systems alone; the address space
    // as RLIMIT_AS, or on Windows as the process memory of a job, or under the sanitizers as the
    // largest one allocation their allocator makes.
    std::optional<std::uint64_t> fileSizeLimit;
    bool ignoreFileSizeSignal = false;
    std::optional<std::uint64_t> addressSpaceLimit;
    std::optional<std::uint64_t> coreSizeLimit;
    // Standard output goes to this file instead of being captured, or is closed.
    std::optional<std::string> outputFile;
    // The output file opened as the shell's `1<>` opens it: for reading and writing, not emptied.
    bool outputFileKept = false;
    bool closeOutput = false;
    // Standard output is bytes (a picture, a ROM image), taken as they come. Text, otherwise,
    // whose line ends are \n on every platform: Windows programs end lines with \r\n.
    bool binaryOutput = false;
};

struct RunResult {
    std::string output;
    std::string errors;
    int exitStatus = -1; // -1 when ended by a signal
    int signal = 0;
};

// The built program, placed where an unprivileged user can run it.
std::filesystem::path toolPath(Program program, bool unprivileged);

// The emulator the tools run under, or empty: the one the toolchain of a cross build names
// (qemu-user for s390x), so that a test knows it from the build rather than guessing from how
// the system behaves, or Wine, which says so itself. The few cases where the emulator does not
// do as the system it stands for skip by it.
[[nodiscard]] std::string toolEmulator();

// Where a limit on a tool's memory cannot be set (Windows: a job's limit, which Wine does not
// enforce), the size of a file whose buffer the machine can never commit (several times its
// memory and page file); empty where RunOptions::addressSpaceLimit holds.
[[nodiscard]] std::optional<std::uintmax_t> sizeBeyondCommittableMemory();

// Makes the file sparse where files are not so already (Windows), then gives it that size.
void resizeSparse(const std::filesystem::path& file, std::uintmax_t size);

// The program toolPath gives as a shell command names it, quoted, after the emulator that runs
// it when it is cross-built.
std::string toolCommand(Program program, bool unprivileged = false);

// Runs to the end, as a StartedRun that is waited for at once.
RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options);

#ifndef _WIN32
// Starts the tool and returns at once, its output going to /dev/null.
pid_t startTool(const std::vector<std::string>& arguments, const RunOptions& options);
#endif

// A run going on in the background with its output captured, so that a test can act on it
// while it works (stop it, change its files, read part of its output) and then see how it ended.
class StartedRun {
public:
    StartedRun(const std::vector<std::string>& arguments, const RunOptions& options);
    ~StartedRun(); // a run still going is killed
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;

#ifndef _WIN32
    [[nodiscard]] pid_t pid() const { return pid_; }
    void signal(int signal) const;
#endif
    // Standard output up to and including its first newline.
    std::string readLine();
    // Closes the reading end of standard output, as a reader that exits does.
    void stopReading();
    // Waits for the end; a run that has not ended after a generous while is killed, and
    // this throws, so that no test can hang.
    RunResult finish();

private:
#ifdef _WIN32
    // The process and the reading ends of its pipes, as Windows handles.
    void* process_ = nullptr;
    void* job_ = nullptr;
    void* output_ = nullptr;
    void* errors_ = nullptr;
    bool binaryOutput_ = false;
#else
    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
#endif
    RunResult result_;
};

bool runningAsRoot();

} // namespace tileport
