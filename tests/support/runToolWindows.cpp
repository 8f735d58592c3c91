// The process harness on Windows: the tool started with CreateProcessW, its standard output and
// errors read from pipes, the run bounded in time as on POSIX systems.
#include "tests/support/runTool.hpp"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <windows.h>

namespace tileport {

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond any run of the tests, short enough that a hung one ends.
constexpr auto generousWait = std::chrono::seconds(120);

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                             nullptr, 0);
    if (length <= 0)
        throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          length);
    return text;
}

// Quoted so that the C runtime's reading of a command line gives the argument back exactly.
void appendQuoted(std::wstring& line, const std::wstring& argument)
{
    if (!line.empty())
        line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        line += *it;
    }
    line += L'"';
}

// Owns a handle for the length of a start.
struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE handle) : value(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle()
    {
        if (value != nullptr)
            ::CloseHandle(value);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE release()
    {
        HANDLE handle = value;
        value = nullptr;
        return handle;
    }
};

// A pipe whose writing end the child inherits and whose reading end stays with the test.
void makePipe(Handle& reading, Handle& writing)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inherited, 0))
        throw std::runtime_error("CreatePipe failed");
    reading.value = read;
    writing.value = write;
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
}

HANDLE openInherited(const std::wstring& name, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE file = ::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open the run's standard stream");
    return file;
}

// Lines as the tests expect them, ended by \n alone.
std::string linuxLines(std::string text)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            text[kept++] = text[i];
    text.resize(kept);
    return text;
}

// Reads until the other end is closed.
void readAll(HANDLE pipe, std::string& into)
{
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0)
        into.append(chunk, got);
}

} // namespace

bool runningAsRoot()
{
    return false;
}

std::filesystem::path toolPath(Program program, bool)
{
    return program == Program::tileport   ? TILEPORT_EXE
           : program == Program::tileview ? TILEVIEW_EXE
                                          : TILECONV_EXE;
}

std::optional<std::uintmax_t> sizeBeyondCommittableMemory()
{
    MEMORYSTATUSEX memory {};
    memory.dwLength = sizeof memory;
    if (!::GlobalMemoryStatusEx(&memory))
        throw std::runtime_error("cannot ask the memory of the machine");
    return std::uintmax_t{4} * memory.ullTotalPageFile;
}

void resizeSparse(const std::filesystem::path& file, std::uintmax_t size)
{
    const HANDLE handle = ::CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD returned = 0;
    LARGE_INTEGER end {};
    end.QuadPart = static_cast<LONGLONG>(size);
    // mingw-w64's resize_file answers "File too large" for such sizes under Wine, not always.
    const bool resized = handle != INVALID_HANDLE_VALUE &&
                         ::DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
                         ::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    if (!resized)
        throw std::runtime_error("cannot make " + file.string() + " sparse, of " + std::to_string(size) + " bytes");
}

// Wine's ntdll alone has wine_get_version: the way Wine itself tells programs who runs them.
std::string toolEmulator()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr ? "Wine" : "";
}

std::string toolCommand(Program program, bool unprivileged)
{
    return std::string("\"").append(toolPath(program, unprivileged).string()).append("\"");
}

RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options)
{
    return StartedRun(arguments, options).finish();
}

StartedRun::StartedRun(const std::vector<std::string>& arguments, const RunOptions& options)
{
    if (options.fileSizeLimit || options.coreSizeLimit || options.ignoreFileSizeSignal)
        throw std::logic_error("a file-size or core-size limit is a POSIX system's; Windows has none");
    const std::filesystem::path tool =
        options.otherProgram.empty() ? toolPath(options.program, options.unprivileged) : options.otherProgram;
    std::wstring commandLine;
    appendQuoted(commandLine, wide(options.invocationName));
    for (const std::string& argument : arguments)
        appendQuoted(commandLine, wide(argument));

    Handle output;
    Handle outputEnd;
    Handle errors;
    Handle errorsEnd;
    makePipe(output, outputEnd);
    makePipe(errors, errorsEnd);
    const Handle input(openInherited(L"NUL", GENERIC_READ, OPEN_EXISTING));
    Handle redirected;
    if (options.outputFile)
        redirected.value = options.outputFileKept
                               ? openInherited(wide(*options.outputFile), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS)
                               : openInherited(wide(*options.outputFile), GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.value;
    startup.hStdOutput = options.closeOutput ? nullptr : options.outputFile ? redirected.value : outputEnd.value;
    startup.hStdError = errorsEnd.value;
    PROCESS_INFORMATION started{};
    // Suspended, so that a memory limit holds from the first instruction.
    if (!::CreateProcessW(tool.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr,
                          options.folder.empty() ? nullptr : options.folder.wstring().c_str(), &startup, &started))
        throw std::runtime_error("CreateProcessW failed for " + tool.string());
    process_ = started.hProcess;
    if (options.addressSpaceLimit) {
        // The job's limit on committed memory stands in for RLIMIT_AS.
        job_ = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
        limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limit.ProcessMemoryLimit = static_cast<SIZE_T>(*options.addressSpaceLimit);
        if (job_ == nullptr ||
            !::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limit, sizeof limit) ||
            !::AssignProcessToJobObject(job_, process_)) {
            ::TerminateProcess(process_, 1);
            ::CloseHandle(started.hThread);
            throw std::runtime_error("cannot limit the run's memory");
        }
    }
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    output_ = output.release();
    errors_ = errors.release();
    binaryOutput_ = options.binaryOutput;
}

StartedRun::~StartedRun()
{
    if (process_ != nullptr) {
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, INFINITE);
        ::CloseHandle(process_);
    }
    for (void* handle : {job_, output_, errors_})
        if (handle != nullptr)
            ::CloseHandle(handle);
}

std::string StartedRun::readLine()
{
    std::string& output = result_.output;
    const auto deadline = Clock::now() + generousWait;
    std::size_t end = output.find('\n');
    while (end == std::string::npos) {
        DWORD available = 0;
        if (!::PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr))
            throw std::runtime_error("the tool closed its output before a whole line");
        if (available == 0) {
            if (Clock::now() > deadline)
                throw std::runtime_error("the tool wrote no whole line");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        char chunk[4096];
        DWORD got = 0;
        if (!::ReadFile(output_, chunk, available < sizeof chunk ? available : sizeof chunk, &got, nullptr))
            throw std::runtime_error("the tool closed its output before a whole line");
        output.append(chunk, got);
        end = output.find('\n');
    }
    std::string line = output.substr(0, end + 1);
    output.erase(0, end + 1);
    return line;
}

void StartedRun::stopReading()
{
    ::CloseHandle(output_);
    output_ = nullptr;
}

RunResult StartedRun::finish()
{
    // Both pipes are read at once, so that a tool filling one never waits on the other.
    std::string output;
    std::string errors;
    std::thread outputReader;
    if (output_ != nullptr)
        outputReader = std::thread([&] { readAll(output_, output); });
    std::thread errorsReader([&] { readAll(errors_, errors); });
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(generousWait).count();
    const bool ended = ::WaitForSingleObject(process_, static_cast<DWORD>(wait)) == WAIT_OBJECT_0;
    if (!ended)
        ::TerminateProcess(process_, 1);
    if (outputReader.joinable())
        outputReader.join();
    errorsReader.join();
    DWORD status = 0;
    ::GetExitCodeProcess(process_, &status);
    ::CloseHandle(process_);
    process_ = nullptr;
    if (!ended)
        throw std::runtime_error("the tool did not end; it was killed");
    result_.output += output;
    result_.errors += errors;
    if (!binaryOutput_)
        result_.output = linuxLines(result_.output);
    result_.errors = linuxLines(result_.errors);
    result_.exitStatus = static_cast<int>(status);
    return result_;
}

} // namespace tileport
