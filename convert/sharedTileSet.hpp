#pragma once

#include "convert/background.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// One of several maps on one tile file, with how it is read.
struct SharedMap {
    BackgroundFile map;
    BackgroundOptions options;
};

// The maps converted, each in its order, with the one tile file and palette file they all use,
// or the reason there are none.
struct ConvertedTileSet {
    std::string error; // empty when converted
    std::vector<std::vector<std::uint8_t>> maps;
    std::vector<std::uint8_t> tiles;
    std::vector<std::uint8_t> palettes;

    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Converts several maps of one tile file and palette together, so that a tile they share is
// written once and takes one palette, as convertBackground converts one. Each map is first
// converted alone, so that a refusal names its cells; then all cells at once. The maps must
// agree on the tiles' depth and the map's kind. Pure; only std::bad_alloc is thrown.
[[nodiscard]] ConvertedTileSet convertSharedTileSet(std::span<const SharedMap> maps, const BackgroundFile& tiles,
                                                    const BackgroundFile& palettes);

} // namespace tileport
