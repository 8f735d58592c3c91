#pragma once

#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"
#include "sources/mapShape.hpp"

#include <cstddef>
#include <vector>

namespace tileport {

// The most map entries an image holds: the 768 KiB the program reads in its 1 MiB bank, less
// the tiles, palettes and the program itself (docs/rom-image.md).
inline constexpr std::size_t largestRomMap = 374528;
// A map side the program counts in 16 bits.
inline constexpr std::size_t largestRomSide = 65535;

// A WonderSwan Color ROM image that shows the map of files, laid on the screen as the shape
// says, and scrolls it with the X pad. Files in the Game Boy Advance layouts are converted (in this copy)
// as tileport converts them. Planar tiles are shown in the planar display mode; tiles and
// palettes from a base on are placed where the entries name them, and the backdrop is colour 0
// of the first palette the file holds. A ToolError when the files cannot be drawn (with a
// picture's message, naming what they hold before conversion) or the image cannot hold them.
[[nodiscard]] std::vector<unsigned char> buildRomImage(GroupFiles files, const GroupFormat& format,
                                                       const MapShape& shape);

} // namespace tileport
