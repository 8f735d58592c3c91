#pragma once

#include "outputs/buildBatch.hpp"
#include "outputs/conversionRequest.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tileport {

// A group converted in memory: the files to write, the description's among them, and what the
// conversion says of them once they are written.
struct ConvertedGroup {
    std::vector<ItemFile> files;
    std::string report;
    std::optional<SheetPlacement> placement; // a sheet placed with others
};

// Everything is read and converted, and every output name checked, before the first write. A
// ToolError names the file and place when the group cannot be converted or an output not written.
[[nodiscard]] ConvertedGroup convertGroup(const ConversionRequest& request);

} // namespace tileport
