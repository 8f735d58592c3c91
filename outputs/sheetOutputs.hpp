#pragma once

#include "outputs/conversionRequest.hpp"
#include "sources/sheetFiles.hpp"

#include <string>
#include <vector>

namespace tileport {

// The names of a sprite sheet's outputs, in the order they are written.
[[nodiscard]] std::vector<std::string> sheetOutputNames(const std::string& wscGroup);

// Reads the sheet (and, for --sprite item, the item header beside it) and converts it in memory.
// A ToolError names the file and place, or the frame, when it cannot.
[[nodiscard]] ConvOutputs sheetOutputs(const ConversionRequest& request);

} // namespace tileport
