#pragma once

#include "convert/colourChange.hpp"
#include "convert/conversionSteps.hpp"
#include "convert/tileIndices.hpp"
#include "palettes/palettePacking.hpp"

#include <cstddef>
#include <span>

namespace tileport {

// What merging colours left: the change to the picture, and, where the tiles were fitted to the
// palettes allowed, those palettes, each tile's colours within one of them.
struct ColourReduction {
    ColourChange change;
    PalettePacking palettes;
};

// Tiles of 8-bit indices (0 transparent, the rest indices of the palette), the ones a picture
// shows, merged in place, changing the picture least (the pixels moved times the distance they
// move in 12-bit colour): first each tile to the colours a palette holds, then, where packing
// those needs more palettes than allowed, every tile to one of that many palettes of that many
// colours, chosen for the tiles. A pixel is only given a colour the palette holds. The same
// tiles, in the same order, give the same result.
[[nodiscard]] ColourReduction reduceColours(std::span<TileIndices> tiles, const EightBitPalette& palette,
                                            std::size_t colours, std::size_t palettes);

} // namespace tileport
