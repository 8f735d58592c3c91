#pragma once

#include "outputs/description.hpp"
#include "sources/sheetFiles.hpp"
#include "tileconv/options.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tileport {

// One file to write: its name and all its bytes.
struct NamedOutput {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// What a conversion writes: its files, and what it says of them on success; the description
// written beside them.
struct ConvOutputs {
    std::vector<NamedOutput> files;
    std::string report;
    GroupDescription description;
};

// The names of a sprite sheet's outputs, in the order they are written.
[[nodiscard]] std::vector<std::string> sheetOutputNames(const std::string& wscGroup);

// Reads the sheet (and, for --sprite item, the item header beside it) and converts it in memory.
// A ToolError names the file and place, or the frame, when it cannot.
[[nodiscard]] ConvOutputs sheetOutputs(const ConvOptions& options);

} // namespace tileport
