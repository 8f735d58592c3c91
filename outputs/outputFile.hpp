#pragma once

#include "rewrite/outputGroup.hpp"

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

// Writes the files of a group, all or none (rewrite/outputGroup.hpp), under the lock
// file given, with temporaries named from prefix. Failures throw ToolError: "LOCK exists:
// another run is writing these files (if none is, remove LOCK)", or "cannot write PATH: reason",
// followed by what a failed put back left new.
void writeOutputGroup(std::span<const OutputFile> files, const std::string& lock, const char* prefix);
// The same in the folders given (a build's output folder, opened once).
void writeOutputGroup(std::span<const OutputFile> files, const std::string& lock, const char* prefix,
                      FolderCache& folders);

} // namespace tileport
