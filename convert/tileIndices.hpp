#pragma once

#include "convert/mapEntry.hpp"
#include "convert/tilePixels.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tileport {

enum class TileLayout { packed, planar };

// One tile's eight rows of eight colour indices (0-15), before it is stored in a layout.
using TileIndices = std::array<std::array<std::uint8_t, tileSide>, tileSide>;

// A tile's four orientations as the map's flip bits give them (horizontal, vertical), the tile as
// it is first.
inline constexpr std::array<std::pair<bool, bool>, 4> tileMirrors{
    {{false, false}, {true, false}, {false, true}, {true, true}}};

// The tile as the map's flip bits show it: mirrored left to right, top to bottom, or both.
[[nodiscard]] constexpr TileIndices mirrored(const TileIndices& tile, bool horizontal, bool vertical)
{
    TileIndices out{};
    for (std::size_t y = 0; y < tileSide; ++y)
        for (std::size_t x = 0; x < tileSide; ++x)
            out[y][x] = tile[vertical ? tileSide - 1 - y : y][horizontal ? tileSide - 1 - x : x];
    return out;
}

// The tile as the WonderSwan Color stores it: packed, two pixels a byte, the left one in the high
// nibble, or planar, four bit planes a row.
void appendTile(std::vector<std::uint8_t>& out, const TileIndices& tile, TileLayout layout);

// The tiles that cells name, each once: a tile equal to an earlier one, or to its mirror (h, v or
// both), is that one, and a tile no cell names is left out. The tiles come in the order the cells
// first name them, and each cell is renamed to its tile, its flips turned so that it shows what
// it showed.
[[nodiscard]] std::vector<TileIndices> mergeTiles(std::span<const TileIndices> tiles, std::span<MapCell> cells);

} // namespace tileport
