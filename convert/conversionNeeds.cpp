#include "convert/conversionNeeds.hpp"

#include "convert/conversionSteps.hpp"
#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"

#include <algorithm>
#include <set>
#include <vector>

namespace tileport {

namespace {

// The 8-bit tiles the map names whose colours a palette cannot hold, counted in the map's order.
void countManyColourTiles(const BackgroundFile& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                          bool affine, ConversionNeeds& needs)
{
    EightBitPalette palette;
    try {
        palette = readEightBitPalette(palettes);
    } catch (const ConversionRefusal&) {
        return;
    }
    const std::size_t entryBytes = affine ? 1 : bytesPerWord;
    const std::size_t entries = map.bytes.size() / entryBytes;
    const std::size_t tileCount = tiles.bytes.size() / eightBitTileBytes;
    std::vector<bool> seen(tileCount, false);
    for (std::size_t entry = 0; entry < entries; ++entry) {
        const std::size_t tile = affine ? readAffineMapEntry(map.bytes[entry]).tile
                                        : readGbaMapEntry(readWord(map.bytes.data(), entry)).tile;
        if (tile >= tileCount || seen[tile])
            continue;
        seen[tile] = true;
        ColourSet colours;
        const std::uint8_t* pixels = tiles.bytes.data() + tile * eightBitTileBytes;
        for (std::size_t i = 0; i < eightBitTileBytes; ++i)
            if (pixels[i] != 0)
                colours.set(palette.number[pixels[i]]);
        if (colours.count() <= coloursBesideZero)
            continue;
        if (needs.manyColourTiles++ == 0)
            needs.firstManyColour = ManyColourTile{tile, entry, colours.count()};
    }
}

using Pixels = std::array<std::uint8_t, tileSide * tileSide>;

// The tile's pixels as the least of its four flips, so that mirrors compare equal.
Pixels leastFlip(const std::uint8_t* tile, TileLayout layout)
{
    Pixels plain{};
    for (int y = 0; y < tileSide; ++y)
        for (int x = 0; x < tileSide; ++x) {
            const std::uint8_t* row = tile + tileRowBytes * static_cast<std::size_t>(y);
            plain[static_cast<std::size_t>(y * tileSide + x)] =
                layout == TileLayout::planar ? planarTilePixel(row, x) : wscTilePixel(row, x);
        }
    Pixels least = plain;
    for (const int flip : {1, 2, 3}) {
        Pixels flipped{};
        for (int y = 0; y < tileSide; ++y)
            for (int x = 0; x < tileSide; ++x) {
                const int fromX = (flip & 1) != 0 ? tileSide - 1 - x : x;
                const int fromY = (flip & 2) != 0 ? tileSide - 1 - y : y;
                flipped[static_cast<std::size_t>(y * tileSide + x)] =
                    plain[static_cast<std::size_t>(fromY * tileSide + fromX)];
            }
        least = std::min(least, flipped);
    }
    return least;
}

} // namespace

ConversionNeeds conversionNeeds(const BackgroundFile& map, const BackgroundFile& tiles,
                                const BackgroundFile& palettes, const BackgroundOptions& options)
{
    ConversionNeeds needs;
    if (options.bits == 8 || options.affine)
        countManyColourTiles(map, tiles, palettes, options.affine, needs);
    const ConvertedBackground converted = convertBackground(map, tiles, palettes, options);
    if (!converted.ok()) {
        needs.refusal = converted.error;
        return needs;
    }
    needs.palettes = (converted.palettes.size() + paletteBytes - 1) / paletteBytes;
    needs.tiles = converted.tiles.size() / tileBytes;
    std::set<Pixels> distinct;
    for (std::size_t entry = 0; entry < converted.map.size() / bytesPerWord; ++entry) {
        const std::size_t tile = readWscMapEntry(readWord(converted.map.data(), entry)).tile - options.tileBase;
        if (tile < needs.tiles)
            distinct.insert(leastFlip(converted.tiles.data() + tile * tileBytes, options.tiles));
    }
    needs.distinctTiles = distinct.size();
    return needs;
}

} // namespace tileport
