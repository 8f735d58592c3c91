#pragma once

#include <string_view>

namespace tileport {

// Prints the usage message on standard output with the invocation name in it, then ends
// the process with status 1.
[[noreturn]] void printUsge(std::string_view invocationName);

} // namespace tileport
