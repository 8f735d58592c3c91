#pragma once

#include "tests/support/runTool.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tileport {

// Runs the built program (tileport unless told) in the folder with the given standard
// descriptors closed, not redirected, and stops it at every system call it makes (ptrace) to
// call atEachCall with its process id; the descriptors left open carry its output and errors.
// std::nullopt when the machine does not let a process trace its child.
std::optional<RunResult> runTracedTool(const std::vector<std::string>& arguments,
                                       const std::filesystem::path& folder, const std::vector<int>& closed,
                                       const std::function<void(pid_t)>& atEachCall,
                                       Program program = Program::tileport);

// Where a traced tool stands: at the entry of a system call (its number and arguments) or at the
// exit of the one it entered last.
struct SystemCallStop {
    bool entry = false;
    long number = -1;
    std::array<std::uint64_t, 6> arguments{};
};
SystemCallStop systemCallStop(pid_t tool);

[[nodiscard]] bool isRename(long call);

// The path the system call is entering with, as the tool spells it (from its working folder or a
// descriptor), for the calls that open, make or look up one (open, stat and their like); empty
// for any other call, or at an exit.
[[nodiscard]] std::string pathEntered(pid_t tool, const SystemCallStop& stop);

// Moments in the tool's work on one file at which a test can hold it while another process acts.
enum class Moment {
    fileRead,     // the file's bytes are in: the end of the first read from it
    beforeRename, // the entry of the first rename, every check before it made
    folderListed, // the entry of the first listing of a folder (getdents64)
};

struct HeldRun {
    RunResult result;
    bool reached = false; // whether the moment came, and meanwhile was called
};

// Runs the program traced, as runTracedTool with no descriptor closed, and calls meanwhile once,
// with the tool held at the moment in its work on the file. std::nullopt as runTracedTool.
std::optional<HeldRun> runTracedToolHeldAt(Moment moment, const std::filesystem::path& file,
                                           const std::vector<std::string>& arguments,
                                           const std::filesystem::path& folder,
                                           const std::function<void()>& meanwhile,
                                           Program program = Program::tileport);

} // namespace tileport
