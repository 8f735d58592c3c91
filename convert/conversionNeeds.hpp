#pragma once

#include "convert/background.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace tileport {

// A tile of more colours than a palette holds beside colour 0.
struct ManyColourTile {
    std::size_t tile = 0;
    std::size_t entry = 0; // the first map entry that shows it
    std::size_t colours = 0;
};

// What converting a background takes, told before it is converted.
struct ConversionNeeds {
    std::string refusal; // why it cannot be converted; empty when it can
    std::size_t palettes = 0;
    std::size_t tiles = 0;
    // The same with dedupe: tiles equal or mirrors of each other after the conversion written
    // once, tiles no cell names left out.
    std::size_t dedupedPalettes = 0;
    std::size_t dedupedTiles = 0;
    std::string dedupedRefusal; // why it cannot be converted so; empty when it can
    // 8-bit tiles of more than 15 colours after the cut to 12 bits, and the first the map shows.
    std::size_t manyColourTiles = 0;
    std::optional<ManyColourTile> firstManyColour;
    // 8-bit tiles refused as they are: what merging their colours (reduceColours) writes, and
    // what it changes, or why it is refused still.
    struct Reduced {
        std::size_t palettes = 0;
        std::size_t tiles = 0;
        ColourChange change;
        std::string refusal;
    };
    std::optional<Reduced> reduced;
};

// Converts the background in memory, as convertBackground does with the options and with dedupe
// too, and counts what it writes; every 8-bit tile the map names is looked at, not only up to the
// first that is refused. Pure; only std::bad_alloc is thrown.
[[nodiscard]] ConversionNeeds conversionNeeds(const BackgroundFile& map, const BackgroundFile& tiles,
                                              const BackgroundFile& palettes, const BackgroundOptions& options);

} // namespace tileport
