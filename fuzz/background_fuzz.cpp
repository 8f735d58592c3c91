// Arbitrary map, tile and palette files, and options, through tileconv's conversion: it either
// refuses with a reason or writes files of the sizes the inputs give (fewer tiles when they are
// merged), whose entries name only the tiles and palettes written, at their bases, whose first
// palette starts with the backdrop, and whose screen shows the same colours (a pixel of the
// backdrop's colour may become clear with backdropTransparent).
#include "convert/background.hpp"
#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "fuzz/check.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tileport {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The input: a header of options and two lengths, then the map, the tiles, the palettes.
struct FuzzInput {
    BackgroundOptions options;
    Bytes map;
    Bytes tiles;
    Bytes palettes;
};

constexpr std::size_t headerBytes = 9;

FuzzInput readInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input;
    if (size < headerBytes)
        return input;
    BackgroundOptions& options = input.options;
    options.bits = (data[0] & 1) != 0 ? 8 : 4;
    options.affine = (data[0] & 2) != 0;
    options.tiles = (data[0] & 4) != 0 ? TileLayout::planar : TileLayout::packed;
    options.shape.screenBlocks = (data[0] & 8) != 0;
    options.widthGiven = (data[0] & 16) != 0;
    options.dedupe = (data[0] & 32) != 0;
    options.keepBanks = (data[0] & 64) != 0;
    options.reduceColours = (data[0] & 128) != 0;
    options.backdropTransparent = (data[2] & 4) != 0;
    options.tileBase = static_cast<unsigned>(data[1] | (data[2] & 3) << 8);
    options.paletteBase = data[3] & 15u;
    options.palettes = std::min(data[3] >> 4, 16 - static_cast<int>(options.paletteBase));
    options.shape.widthCells = data[4] == 0 ? 32 : data[4];
    if (options.shape.screenBlocks)
        options.shape.widthCells = blockSide * (1 + data[4] % 4);
    const std::size_t mapSize = static_cast<std::size_t>(data[5] | data[6] << 8);
    const std::size_t tileSize = static_cast<std::size_t>(data[7] | data[8] << 8);
    const std::uint8_t* at = data + headerBytes;
    const std::uint8_t* end = data + size;
    auto take = [&](std::size_t wanted) {
        const std::size_t taken = std::min<std::size_t>(wanted, static_cast<std::size_t>(end - at));
        Bytes bytes(at, at + taken);
        at += taken;
        return bytes;
    };
    input.map = take(mapSize);
    input.tiles = take(tileSize);
    input.palettes = take(static_cast<std::size_t>(end - at));
    return input;
}

std::uint16_t wordAt(const Bytes& bytes, std::size_t index)
{
    return readWord(bytes.data(), index);
}

// A colour past the end of the palette file is black, as the conversion takes it.
std::uint16_t colourAt(const FuzzInput& in, std::size_t index)
{
    return (index + 1) * bytesPerWord <= in.palettes.size() ? convertPaletteColour(wordAt(in.palettes, index)) : 0;
}

// The colour a pixel of a cell shows, or -1 where index 0 leaves it clear.
int gbaPixel(const FuzzInput& in, const MapCell& cell, int x, int y)
{
    const bool eightBit = in.options.bits == 8 || in.options.affine;
    std::size_t index = 0;
    if (eightBit) {
        index = in.tiles[cell.tile * eightBitTileBytes + static_cast<std::size_t>(y * 8 + x)];
    } else {
        index = gbaTilePixel(&in.tiles[cell.tile * tileBytes + static_cast<std::size_t>(y) * tileRowBytes], x);
        index += index == 0 ? 0 : cell.palette * coloursPerPalette;
    }
    return index == 0 ? -1 : colourAt(in, index);
}

// Whether the colour, as the conversion writes it, is one of the palette file's.
bool paletteHolds(const FuzzInput& in, int colour)
{
    constexpr std::size_t colours = 256;
    for (std::size_t i = 0; i < colours; ++i)
        if (colourAt(in, i) == colour)
            return true;
    return false;
}

void checkConverted(const FuzzInput& in, const ConvertedBackground& out)
{
    const bool eightBit = in.options.bits == 8 || in.options.affine;
    // Colours merged as asked leave every pixel clear or not as it was, in a colour the palette
    // file holds; where none was merged, the screen is the same.
    const bool merged = out.colourChange.pixels != 0;
    check(!merged || (eightBit && in.options.reduceColours));
    const std::size_t entries = in.options.affine ? in.map.size() : in.map.size() / bytesPerWord;
    const std::size_t tileCount = in.tiles.size() / (eightBit ? eightBitTileBytes : tileBytes);
    check(out.map.size() == entries * bytesPerWord);
    // Merged, no more tiles than fit from the base, and at least one; no more than the file's,
    // but where 4-bit tiles are converted as the picture they show (to take
    // --backdrop-transparent, or fewer palettes than the map names): a tile shown in two palettes
    // may then be two tiles, one for each cell at most.
    const std::size_t mostTiles = eightBit ? tileCount : std::max(tileCount, entries);
    if (in.options.dedupe)
        check(out.tiles.size() % tileBytes == 0 && out.tiles.size() >= tileBytes &&
              out.tiles.size() <= std::min<std::size_t>(mostTiles, 1024 - in.options.tileBase) * tileBytes);
    else
        check(out.tiles.size() == tileCount * tileBytes);
    check(out.palettes.size() % bytesPerWord == 0);
    const std::size_t palettesWritten = (out.palettes.size() + paletteBytes - 1) / paletteBytes;
    const std::size_t allowed = in.options.palettes == 0 ? 16 - in.options.paletteBase : in.options.palettes;
    // 4-bit palettes with no base and no limit are converted whole, as tileport converts them;
    // merged, the file ends where the map's palettes do.
    if (!eightBit && in.options.paletteBase == 0 && in.options.palettes == 0 && !in.options.dedupe)
        check(out.palettes.size() == in.palettes.size());
    else
        check(palettesWritten <= allowed);
    // Index 0 shows colour 0 of the first palette, the backdrop, in every palette.
    if (!out.palettes.empty())
        check(wordAt(out.palettes, 0) == colourAt(in, 0));
    for (std::size_t e = 0; e < entries; ++e) {
        const MapCell wsc = readWscMapEntry(wordAt(out.map, e));
        const MapCell gba = in.options.affine ? readAffineMapEntry(in.map[e]) : readGbaMapEntry(wordAt(in.map, e));
        check(wsc.tile >= in.options.tileBase);
        if (!in.options.dedupe) {
            check(wsc.tile == gba.tile + in.options.tileBase);
            check(wsc.flipHorizontal == gba.flipHorizontal && wsc.flipVertical == gba.flipVertical);
        }
        const std::size_t tile = wsc.tile - in.options.tileBase;
        check(tile * tileBytes < out.tiles.size() || (!in.options.dedupe && gba.tile >= tileCount));
        check(wsc.palette >= in.options.paletteBase);
        const std::size_t palette = wsc.palette - in.options.paletteBase;
        // A 4-bit palette past the palette file is left for the program; an 8-bit one is written.
        if (!eightBit && (palette + 1) * paletteBytes > out.palettes.size())
            continue;
        check(palette < palettesWritten);
        if (eightBit)
            check(wordAt(out.palettes, palette * coloursPerPalette) == colourAt(in, 0));
        if (gba.tile >= tileCount)
            continue;
        // Each pixel of the screen, through each side's flips.
        for (int y = 0; y < tileSide; ++y)
            for (int x = 0; x < tileSide; ++x) {
                const int wscX = wsc.flipHorizontal ? tileSide - 1 - x : x;
                const int wscY = wsc.flipVertical ? tileSide - 1 - y : y;
                const std::uint8_t* row = &out.tiles[tile * tileBytes + static_cast<std::size_t>(wscY) * tileRowBytes];
                const std::size_t index =
                    in.options.tiles == TileLayout::planar ? planarTilePixel(row, wscX) : wscTilePixel(row, wscX);
                const int shown = index == 0 ? -1 : wordAt(out.palettes, palette * coloursPerPalette + index);
                const int source =
                    gbaPixel(in, gba, gba.flipHorizontal ? tileSide - 1 - x : x, gba.flipVertical ? tileSide - 1 - y : y);
                // A pixel of the backdrop's colour may be made clear, which shows the backdrop.
                if (in.options.backdropTransparent && shown == -1 && source == colourAt(in, 0))
                    continue;
                if (merged)
                    check((shown < 0) == (source < 0) && (shown < 0 || paletteHolds(in, shown)));
                else
                    check(shown == source);
            }
    }
}

} // namespace

} // namespace tileport

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tileport;
    if (size < headerBytes)
        return 0;
    const FuzzInput in = readInput(data, size);
    const ConvertedBackground out =
        convertBackground({"f.map", in.map}, {"f.raw", in.tiles}, {"f.pal", in.palettes}, in.options);
    if (out.ok())
        checkConverted(in, out);
    else
        check(out.map.empty() && out.tiles.empty() && out.palettes.empty());
    // Merging colours takes any 8-bit tiles into the palettes allowed.
    const bool eightBit = in.options.bits == 8 || in.options.affine;
    if (!out.ok() && in.options.reduceColours && eightBit)
        check(out.error.find("colours need") == std::string::npos &&
              out.error.find("besides colour 0") == std::string::npos);
    return 0;
}
