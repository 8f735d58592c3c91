#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tileport {

// "MAP,TILES,PALETTES": a group named file by file; nothing for any other name.
[[nodiscard]] std::optional<std::array<std::string, 3>> namedFiles(const std::string& group);

// The files a group is read from: an array source's one file, or its three (with a sheet's frame
// table and the description GROUP.h).
[[nodiscard]] std::vector<std::string> groupFileNames(const std::string& group);

// The file a palette given apart from its group is read from.
[[nodiscard]] std::string paletteFileName(const std::string& paletteFrom);

} // namespace tileport
