#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

enum class Program { tileport, tileview };

// How the tool is started: always as a separate process, in a folder of the test's.
struct RunOptions {
    std::filesystem::path folder;
    Program program = Program::tileport;
    std::string invocationName = "tileport";
    // Another program to run instead of the built one, such as the build tool.
    std::filesystem::path otherProgram;
    // As root, run as the user nobody, so that permission bits really stop writes.
    bool unprivileged = false;
    std::optional<rlim_t> fileSizeLimit;
    bool ignoreFileSizeSignal = false;
    std::optional<rlim_t> addressSpaceLimit;
    // Standard output goes to this file instead of being captured, or is closed.
    std::optional<std::string> outputFile;
    bool closeOutput = false;
};

struct RunResult {
    std::string output;
    std::string errors;
    int exitStatus = -1; // -1 when ended by a signal
    int signal = 0;
};

// The built program, placed where an unprivileged user can run it.
std::filesystem::path toolPath(Program program, bool unprivileged);

RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options);

// Starts the tool and returns at once, its output going to /dev/null.
pid_t startTool(const std::vector<std::string>& arguments, const RunOptions& options);

bool runningAsRoot();
