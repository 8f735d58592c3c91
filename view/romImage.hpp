#pragma once

#include "view/groupFiles.hpp"

#include <cstddef>
#include <vector>

namespace tileport {

// The most map entries an image holds: the 768 KiB the program reads in its 1 MiB bank, less
// the tiles, palettes and the program itself (docs/rom-image.md).
inline constexpr std::size_t largestRomMap = 374528;
// A map side the program counts in 16 bits.
inline constexpr std::size_t largestRomSide = 65535;

// A WonderSwan Color ROM image that shows the map of files, in the WonderSwan Color layouts,
// widthCells cells to a row, and scrolls it with the X pad. A ViewError when the files cannot
// be drawn (as a picture of them could not) or the image cannot hold them.
[[nodiscard]] std::vector<unsigned char> buildRomImage(const GroupFiles& files, std::size_t widthCells);

} // namespace tileport
