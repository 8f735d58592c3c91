#pragma once

#include "outputs/description.hpp"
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

// The suffix of a sprite sheet's frame table (or a whole-image sheet's tile table).
inline constexpr const char* spriteTableSuffix = ".spr";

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
