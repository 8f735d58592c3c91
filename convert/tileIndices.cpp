#include "convert/tileIndices.hpp"

#include <map>
#include <optional>

namespace tileport {

namespace {

// Where a source tile went: the merged tile and the flips that show the source tile from it.
struct MergedPlace {
    std::uint16_t tile = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
};

} // namespace

void appendTile(std::vector<std::uint8_t>& out, const TileIndices& tile, TileLayout layout)
{
    for (const auto& row : tile) {
        if (layout == TileLayout::planar) {
            const auto planes = planarTileRow(row);
            out.insert(out.end(), planes.begin(), planes.end());
        } else {
            for (std::size_t x = 0; x < tileSide; x += 2)
                out.push_back(static_cast<std::uint8_t>(row[x] << 4 | row[x + 1]));
        }
    }
}

std::vector<TileIndices> mergeTiles(std::span<const TileIndices> tiles, std::span<MapCell> cells)
{
    std::vector<TileIndices> merged;
    std::map<TileIndices, std::uint16_t> numberOf;
    std::vector<std::optional<MergedPlace>> placeOf(tiles.size());
    for (MapCell& cell : cells) {
        std::optional<MergedPlace>& place = placeOf[cell.tile];
        if (!place) {
            const TileIndices& tile = tiles[cell.tile];
            // The tile as it is first, so that a tile equal to an earlier one needs no flip.
            for (const auto& [horizontal, vertical] : tileMirrors)
                if (const auto found = numberOf.find(mirrored(tile, horizontal, vertical)); found != numberOf.end()) {
                    place = MergedPlace{found->second, horizontal, vertical};
                    break;
                }
            if (!place) {
                place = MergedPlace{static_cast<std::uint16_t>(merged.size()), false, false};
                numberOf.emplace(tile, place->tile);
                merged.push_back(tile);
            }
        }
        cell.tile = place->tile;
        cell.flipHorizontal = cell.flipHorizontal != place->flipHorizontal;
        cell.flipVertical = cell.flipVertical != place->flipVertical;
    }
    return merged;
}

} // namespace tileport
