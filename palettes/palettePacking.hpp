#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <vector>

namespace tileport {

// The colours of one tile or one palette, numbered densely: an 8-bit palette has 255 colours
// besides colour 0, so 256 numbers are enough.
using ColourSet = std::bitset<256>;

// Each palette as the colours it holds. Every set given lies wholly in at least one of them.
using PalettePacking = std::vector<ColourSet>;

// Packs the sets, each of at most capacity colours, into as few palettes of capacity colours
// as the method finds: first-fit decreasing once sets inside others are dropped, the closest
// palettes merged a pair at a time, then other orders and a local search that empties a palette
// at a time; the fewest found wins. The same sets give the same
// palettes, and the work is bounded by a number of steps, not by time.
[[nodiscard]] PalettePacking packColourSets(std::span<const ColourSet> sets, std::size_t capacity);

} // namespace tileport
