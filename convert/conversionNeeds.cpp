#include "convert/conversionNeeds.hpp"

#include "convert/conversionSteps.hpp"
#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"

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

// A 4-bit group's palette file is converted whole, its last palette perhaps in part.
std::size_t paletteCount(const std::vector<std::uint8_t>& palettes)
{
    return static_cast<std::size_t>(palettesBegun(palettes.size()));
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
        if ((options.bits == 8 || options.affine) && !options.reduceColours) {
            BackgroundOptions reducing = options;
            reducing.reduceColours = true;
            const ConvertedBackground reduced = convertBackground(map, tiles, palettes, reducing);
            if (reduced.ok())
                needs.reduced = ConversionNeeds::Reduced{paletteCount(reduced.palettes), reduced.tiles.size() / tileBytes,
                                                         reduced.colourChange, {}};
            else if (reduced.error != converted.error)
                needs.reduced = ConversionNeeds::Reduced{0, 0, {}, reduced.error};
        }
        return needs;
    }
    needs.palettes = paletteCount(converted.palettes);
    needs.tiles = converted.tiles.size() / tileBytes;
    BackgroundOptions merged = options;
    merged.dedupe = true;
    const ConvertedBackground deduped = convertBackground(map, tiles, palettes, merged);
    if (!deduped.ok()) {
        needs.dedupedRefusal = deduped.error;
        return needs;
    }
    needs.dedupedPalettes = paletteCount(deduped.palettes);
    needs.dedupedTiles = deduped.tiles.size() / tileBytes;
    return needs;
}

} // namespace tileport
