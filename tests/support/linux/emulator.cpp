#include "tests/support/linux/emulator.hpp"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

const char* const emulatorPath = "/usr/games/mednafen";
// Mednafen's own key for a frame at a time is Alt+A, and A is the X pad's left.
const char* const frameAdvanceKey = "Insert";
const char* const frameAdvanceBinding = "keyboard 0x0 73";

bool onPath(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

[[noreturn]] void failInChild(const char* what)
{
    const std::string text = std::string("test harness: ") + what + " failed\n";
    (void)!::write(2, text.data(), text.size());
    ::_exit(127);
}

// Starts the program with its output going to the log; descriptor keep stays open as 3.
pid_t spawn(const std::vector<std::string>& arguments, const fs::path& log, int keep = -1)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            failInChild("redirecting output");
        if (keep >= 0 && ::dup2(keep, 3) < 0)
            failInChild("dup2");
        ::execv(argv[0], argv.data());
        failInChild("exec");
    }
    return pid;
}

void endProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::string whereIs(const std::string& program)
{
    std::array<char, 512> line{};
    FILE* pipe = ::popen(("command -v " + program).c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("popen failed");
    std::string path = std::fgets(line.data(), line.size(), pipe) != nullptr ? line.data() : "";
    ::pclose(pipe);
    while (!path.empty() && path.back() == '\n')
        path.pop_back();
    return path;
}

// The display number Xvfb writes to its -displayfd descriptor once it is ready.
std::string readDisplayNumber(int fd)
{
    std::string number;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    throw std::runtime_error("Xvfb did not say its display number");
}

} // namespace

std::string missingEmulatorTools()
{
    std::string missing;
    if (::access(emulatorPath, X_OK) != 0)
        missing += " mednafen";
    for (const char* program : {"Xvfb", "xdotool"})
        if (!onPath(program))
            missing += std::string(" ") + program;
    return missing.empty() ? "" : "the emulator tests need" + missing + " (apt-get install mednafen xvfb xdotool)";
}

EmulatorRun::EmulatorRun(const fs::path& image, const fs::path& home) : home_(home)
{
    fs::create_directories(home_);
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    server_ = spawn({whereIs("Xvfb"), "-displayfd", "3", "-screen", "0", "320x240x24", "-nolisten", "tcp"},
                    home_ / "xvfb.log", pipe[1]);
    ::close(pipe[1]);
    try {
        display_ = std::string(":").append(readDisplayNumber(pipe[0]));
    } catch (...) {
        ::close(pipe[0]);
        endProcess(server_);
        throw;
    }
    ::close(pipe[0]);
    ::setenv("MEDNAFEN_HOME", home_.c_str(), 1);
    ::setenv("DISPLAY", display_.c_str(), 1);
    emulator_ = spawn({emulatorPath, "-sound", "0", "-video.driver", "softfb", "-video.fs", "0",
                       "-command.advance_frame", frameAdvanceBinding, image.string()},
                      home_ / "mednafen.log");
    std::array<char, 64> line{};
    const std::string find = "timeout 20 xdotool search --sync --pid " + std::to_string(emulator_) + " 2>/dev/null";
    FILE* found = ::popen(find.c_str(), "r");
    if (found != nullptr && std::fgets(line.data(), line.size(), found) != nullptr)
        window_ = line.data();
    if (found != nullptr)
        ::pclose(found);
    while (!window_.empty() && window_.back() == '\n')
        window_.pop_back();
    if (window_.empty()) {
        endProcess(emulator_);
        endProcess(server_);
        throw std::runtime_error("Mednafen opened no window; see " + (home_ / "mednafen.log").string());
    }
    xdotool("windowfocus --sync " + window_);
    // Let it run the program's first frames.
    std::this_thread::sleep_for(300ms);
}

EmulatorRun::~EmulatorRun()
{
    endProcess(emulator_);
    endProcess(server_);
}

void EmulatorRun::xdotool(const std::string& arguments) const
{
    const std::string command = "DISPLAY=" + display_ + " xdotool " + arguments;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

void EmulatorRun::press(const char* key, int times) const
{
    for (int i = 0; i < times; ++i) {
        xdotool(std::string("keydown ") + key);
        std::this_thread::sleep_for(100ms);
        xdotool(std::string("keyup ") + key);
        std::this_thread::sleep_for(100ms);
    }
}

void EmulatorRun::hold(const char* key, double seconds) const
{
    xdotool(std::string("keydown ") + key);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    xdotool(std::string("keyup ") + key);
    std::this_thread::sleep_for(100ms);
}

void EmulatorRun::holdFrames(const char* key, int frames)
{
    // The first press stops the emulation; each after it runs one frame.
    const auto step = [this] {
        seen("keydown", frameAdvanceKey);
        seen("keyup", frameAdvanceKey);
    };
    if (!stepping_)
        step();
    stepping_ = true;
    seen("keydown", key);
    for (int i = 0; i < frames; ++i)
        step();
    seen("keyup", key);
    // Frames for the program to see the key let go and to show where it moved.
    step();
    step();
    letGoOfF9();
}

void EmulatorRun::seen(const std::string& change, const char* key)
{
    static_cast<void>(takeSnapshot(change + " " + key));
}

void EmulatorRun::letGoOfF9()
{
    if (f9Down_)
        xdotool("keyup F9");
    f9Down_ = false;
}

fs::path EmulatorRun::takeSnapshot(const std::string& changesBefore)
{
    // Mednafen numbers its snapshots from 0000 in the order taken.
    const auto numbered = [this](int number) -> fs::path {
        char name[16];
        std::snprintf(name, sizeof name, "-%04d.png", number);
        std::error_code noFolderYet;
        for (const auto& entry : fs::directory_iterator(home_ / "snaps", noFolderYet)) {
            const std::string file = entry.path().filename().string();
            if (file.size() > std::char_traits<char>::length(name) && file.ends_with(name))
                return entry.path();
        }
        return {};
    };
    std::string changes = changesBefore;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // One xdotool for all, since each takes a while to start. A key up of F9 that came just
        // before may not have been read yet: then this press is no press, and it is made again.
        xdotool((f9Down_ ? "keyup F9 " : "") + changes + " keydown F9");
        f9Down_ = true;
        changes.clear();
        fs::path taken;
        const auto until = std::chrono::steady_clock::now() + 4s;
        while (taken.empty() && std::chrono::steady_clock::now() < until) {
            taken = numbered(snapshots_);
            if (taken.empty())
                std::this_thread::sleep_for(5ms);
        }
        if (!taken.empty()) {
            // A press seen late as well as its repetition leaves two.
            while (!numbered(snapshots_ + 1).empty())
                ++snapshots_;
            ++snapshots_;
            return taken;
        }
        letGoOfF9();
        std::this_thread::sleep_for(100ms);
    }
    throw std::runtime_error("Mednafen took no snapshot " + std::to_string(snapshots_));
}

PngPixels EmulatorRun::snapshot()
{
    const fs::path taken = takeSnapshot();
    letGoOfF9();
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        try {
            return readPng(taken);
        } catch (const std::runtime_error&) {
            // still being written
            if (std::chrono::steady_clock::now() > until)
                throw;
        }
        std::this_thread::sleep_for(20ms);
    }
}

} // namespace tileport
