#pragma once

#include <span>
#include <string>

namespace tileport {

// The output name that means standard output.
inline constexpr const char* standardOutputName = "-";

// Writes the bytes to the named output, or to standard output for "-". A regular file appears
// whole or not at all, keeping the identity of the one it replaces; a device, a FIFO or a name
// for an open descriptor (/dev/stdout) is written through (rewrite/rewrite.hpp).
// Failures throw ToolError ("cannot write PATH: reason").
void writeOutputFile(const std::string& path, std::span<const unsigned char> bytes);

} // namespace tileport
