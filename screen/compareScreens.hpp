#pragma once

#include "convert/colourChange.hpp"
#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"
#include "sources/mapShape.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace tileport {

struct ScreenComparison {
    std::size_t cells = 0;
    std::size_t differingCells = 0;
    std::size_t firstDifference = 0; // a cell index, when any differ
    // What disagrees in that cell, each with the first group's value before the second's.
    std::vector<std::string> partsThatDiffer;
    // With 8-bit tiles, the differing pixels counted in the first group's tiles, as tileconv
    // counts the colours it merged: each pixel of a tile once, however many cells show it.
    ColourChange colourChange;
};

// Draws the first group in the Game Boy Advance layouts and the second in the WonderSwan
// Color layouts, each stored as its format says, both in that shape, and compares every
// pixel, each channel to the four bits the WonderSwan Color keeps. A ToolError when either
// cannot be drawn or the two maps do not hold the same number of cells.
[[nodiscard]] ScreenComparison compareScreens(const GroupFiles& gba, const GroupFormat& gbaFormat,
                                              const GroupFiles& wsc, const GroupFormat& wscFormat,
                                              const MapShape& shape);

} // namespace tileport
