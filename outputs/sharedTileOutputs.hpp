#pragma once

#include "outputs/conversionRequest.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tileport {

// FILE:A,B,...: maps of one array source that share a tile set, by name; nothing for one group.
[[nodiscard]] std::optional<std::vector<std::string>> sharedTileMaps(const std::string& gbaGroup);

// WSC_GROUP.raw, WSC_GROUP.pal, then WSC_GROUP_NAME.map for each map, in the order written.
[[nodiscard]] std::vector<std::string> sharedTileOutputNames(const std::string& wscGroup,
                                                             const std::vector<std::string>& maps);

// Reads the maps and their one tile set and palette, and converts them together. A ToolError
// when a map takes another tile set or palette than the first, or when they cannot be converted.
[[nodiscard]] ConvOutputs sharedTileOutputs(const ConversionRequest& request, const std::vector<std::string>& maps);

} // namespace tileport
