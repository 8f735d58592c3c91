#pragma once

#include <string_view>

namespace tileport {

// The converters' one failure path: prints the message and a line feed on standard
// output, then ends the process with status 1.
[[noreturn]] void errorOut(std::string_view message);

} // namespace tileport
