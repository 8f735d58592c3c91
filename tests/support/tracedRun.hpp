#pragma once

#include "tests/support/runTool.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tileport {

// Runs the built tileport in the folder with the given standard descriptors closed, not
// redirected, and stops it at every system call it makes (ptrace) to call atEachCall with
// its process id; the descriptors left open carry its output and errors. std::nullopt when
// the machine does not let a process trace its child.
std::optional<RunResult> runTracedTool(const std::vector<std::string>& arguments,
                                       const std::filesystem::path& folder, const std::vector<int>& closed,
                                       const std::function<void(pid_t)>& atEachCall);

} // namespace tileport
