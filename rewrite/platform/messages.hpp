#pragma once

// What a tool's messages and output need of the system.

#include "rewrite/platform/handle.hpp"

#include <string>

namespace tileport::platform {

// What the error (an errno value) means, in the words Linux's C library uses, on every platform.
[[nodiscard]] std::string errorText(int error);
// The process's standard output, not owned.
[[nodiscard]] Native standardOutput() noexcept;

} // namespace tileport::platform
