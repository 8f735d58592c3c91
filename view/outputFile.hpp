#pragma once

#include <span>
#include <string>

namespace tileport {

// The output name that means standard output.
inline constexpr const char* standardOutputName = "-";

// Writes the bytes to the named output, or to standard output for "-". A file appears whole or
// not at all: it is written beside the target under a temporary name and renamed into place.
// Failures throw ViewError ("cannot write PATH: reason").
void writeOutputFile(const std::string& path, std::span<const unsigned char> bytes);

} // namespace tileport
