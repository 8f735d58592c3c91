#include "screen/compareSheets.hpp"

#include "convert/bufferConversions.hpp"
#include "convert/conversionSteps.hpp"
#include "convert/tileIndices.hpp"
#include "convert/tilePixels.hpp"

#include <algorithm>
#include <array>

namespace tileport {

namespace {

std::string shapeOf(const ComposedSheet& sheet)
{
    if (sheet.tileNumbers)
        return plural(sheet.frames.size(), "tile number");
    return plural(sheet.frames.size(), "frame") + " of " + std::to_string(sheet.frame.width) + " x " +
           std::to_string(sheet.frame.height);
}

constexpr bool samePixel(const SheetPixel& a, const SheetPixel& b)
{
    if (a.shown != b.shown)
        return false;
    return !a.shown || (reduceToWscBits(a.colour.red) == reduceToWscBits(b.colour.red) &&
                        reduceToWscBits(a.colour.green) == reduceToWscBits(b.colour.green) &&
                        reduceToWscBits(a.colour.blue) == reduceToWscBits(b.colour.blue));
}

std::string tableShape(const SpriteTable& table)
{
    if (table.kind == SpriteTableKind::tiles)
        return "a tile table of " + plural(table.words.size(), "tile number");
    return plural(table.frames.size(), "frame") + " of " + std::to_string(table.frame.width) + " x " +
           std::to_string(table.frame.height) +
           (table.kind == SpriteTableKind::frameRuns ? ", each with a run of tiles of its own" : "");
}

std::vector<std::uint8_t> swappedPixels(std::vector<std::uint8_t> tiles)
{
    convertTileBuffer(tiles);
    return tiles;
}

std::vector<std::uint8_t> otherLayout(const std::vector<std::uint8_t>& tiles, TileLayout layout)
{
    const TileLayout other = layout == TileLayout::packed ? TileLayout::planar : TileLayout::packed;
    std::vector<std::uint8_t> out;
    for (std::size_t t = 0; t + tileBytes <= tiles.size(); t += tileBytes) {
        TileIndices tile{};
        for (std::size_t y = 0; y < tileSide; ++y) {
            const std::uint8_t* row = tiles.data() + t + y * tileRowBytes;
            for (int x = 0; x < tileSide; ++x)
                tile[y][static_cast<std::size_t>(x)] =
                    layout == TileLayout::packed ? wscTilePixel(row, x) : planarTilePixel(row, x);
        }
        appendTile(out, tile, other);
    }
    return out;
}

std::string tilesLine(const GbaSheet& gba, const WscSheetFiles& wsc, const std::vector<std::uint8_t>& expected,
                      TileLayout layout)
{
    const std::vector<std::uint8_t>& held = wsc.tiles.bytes;
    const std::string& name = wsc.tiles.name;
    if (held == expected)
        return {};
    if (held == otherLayout(expected, layout))
        return layout == TileLayout::packed
                   ? name + " holds the sheet's tiles in bit planes: --tiles planar reads them"
                   : name + " holds the sheet's tiles packed: --tiles planar does not read them";
    if (layout == TileLayout::packed && held == swappedPixels(expected))
        return name + " is the sheet's tiles with the two pixels of each byte swapped: converted twice, or in the "
                      "Game Boy Advance's layout";
    if (held == gba.files.tiles.bytes)
        return name + " is the Game Boy Advance sheet's tiles, unconverted";
    if (held.size() != expected.size())
        return name + " is not the sheet's tiles, converted or not: it holds " + plural(held.size() / tileBytes, "tile") +
               ", the conversion " + std::to_string(expected.size() / tileBytes);
    const auto first = std::mismatch(held.begin(), held.end(), expected.begin()).first - held.begin();
    return name + " is not the sheet's tiles, converted or not: its tile " +
           std::to_string(static_cast<std::size_t>(first) / tileBytes) + " is not the conversion's";
}

std::string palettesLine(const GbaSheet& gba, const WscSheetFiles& wsc, std::vector<std::uint8_t> expected)
{
    const std::vector<std::uint8_t>& held = wsc.palettes.bytes;
    const std::string& name = wsc.palettes.name;
    if (held == expected)
        return {};
    const std::vector<std::uint8_t>& source = gba.files.palettes.bytes;
    if (held.size() <= source.size() && std::equal(held.begin(), held.end(), source.begin()) && !held.empty())
        return name + " is the Game Boy Advance sheet's palette, unconverted";
    convertPaletteBuffer(expected);
    if (held == expected)
        return name + " is the sheet's palettes converted twice";
    return name + " is not the sheet's palettes, converted or not";
}

std::string tableLine(const WscSheetFiles& wsc, const std::vector<std::uint8_t>& expected)
{
    if (wsc.tableFile.bytes == expected)
        return {};
    const std::string& name = wsc.tableFile.name;
    const SpriteTable converted = readSpriteTable(expected).table;
    const SpriteTable& held = wsc.table;
    const std::string heldShape = tableShape(held);
    const std::string convertedShape = tableShape(converted);
    if (heldShape != convertedShape)
        return name + " is the table of another sheet: " + heldShape + ", where the conversion gives " +
               convertedShape;
    for (std::size_t f = 0; f < held.frames.size(); ++f)
        if (held.frames[f].pieces != converted.frames[f].pieces)
            return name + " is the table of another sheet, or of other options: frame " + std::to_string(f) +
                   "'s pieces are not the conversion's";
    return name + " is the table of another sheet, or of other options: its entries are not the conversion's";
}

ColourChannels wscChannels(const ColourChannels& colour)
{
    return {reduceToWscBits(colour.red), reduceToWscBits(colour.green), reduceToWscBits(colour.blue)};
}

// Each piece of a frame is one tile of the sheet, so the pixels count as the sheet's.
void countChangedColours(const std::vector<SheetPixel>& a, const std::vector<SheetPixel>& b, std::size_t width,
                         SheetComparison& result)
{
    constexpr std::size_t mostPieces = 64 / tileSide;
    std::array<std::array<bool, mostPieces>, mostPieces> pieceTouched{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (samePixel(a[i], b[i]))
            continue;
        if (a[i].shown != b[i].shown) {
            result.onlyColoursDiffer = false;
            continue;
        }
        ++result.colourChange.pixels;
        result.colourChange.largestSquaredDistance = std::max(
            result.colourChange.largestSquaredDistance, squaredDistance(wscChannels(a[i].colour), wscChannels(b[i].colour)));
        bool& touched = pieceTouched[i / width / tileSide][i % width / tileSide];
        result.colourChange.tiles += touched ? 0 : 1;
        touched = true;
    }
}

} // namespace

SheetComparison compareSheets(const ComposedSheet& gba, const ComposedSheet& wsc)
{
    SheetComparison result;
    result.frames = gba.frames.size();
    if (gba.frame != wsc.frame || gba.frames.size() != wsc.frames.size() || gba.tileNumbers != wsc.tileNumbers) {
        result.shapes = shapeOf(gba) + " against " + shapeOf(wsc);
        return result;
    }
    const std::size_t width = gba.frame.width;
    for (std::size_t f = 0; f < gba.frames.size(); ++f) {
        const std::vector<SheetPixel>& a = gba.frames[f];
        const std::vector<SheetPixel>& b = wsc.frames[f];
        const auto differs = std::mismatch(a.begin(), a.end(), b.begin(), samePixel);
        if (differs.first == a.end())
            continue;
        countChangedColours(a, b, width, result);
        if (result.differingFrames++ != 0)
            continue;
        result.firstFrame = f;
        // The first piece, row by row, holding a pixel that differs.
        const auto pieceDiffers = [&](std::size_t left, std::size_t top) {
            for (std::size_t y = top; y < top + tileSide; ++y)
                for (std::size_t x = left; x < left + tileSide; ++x)
                    if (!samePixel(a[y * width + x], b[y * width + x]))
                        return true;
            return false;
        };
        for (std::size_t top = gba.frame.height; top-- > 0;)
            for (std::size_t left = width; left-- > 0;)
                if (left % tileSide == 0 && top % tileSide == 0 && pieceDiffers(left, top)) {
                    result.pieceX = left;
                    result.pieceY = top;
                }
    }
    return result;
}

std::string sheetFilesReport(const GbaSheet& gba, const WscSheetFiles& wsc, const GroupFormat& format)
{
    SpriteSheetOptions options;
    options.bits = gba.bits;
    options.frame = gba.frame;
    options.frames = gba.frames;
    options.tiles = format.planar ? TileLayout::planar : TileLayout::packed;
    options.tileBase = static_cast<unsigned>(format.tileBase);
    options.paletteBase = static_cast<unsigned>(format.paletteBase);
    if (gba.bits == 4)
        options.palettes = static_cast<unsigned>(
            std::clamp<std::size_t>(wsc.palettes.bytes.size() / paletteBytes, 1, 16 - format.paletteBase));
    options.frameByFrame = gba.frame && wsc.table.kind == SpriteTableKind::frameRuns;
    for (const SpriteFrame& frame : wsc.table.frames)
        if (!frame.pieces.empty()) {
            options.inFront = frame.pieces.front().word.inFront;
            break;
        }
    if (wsc.table.kind == SpriteTableKind::tiles)
        for (const std::uint16_t word : wsc.table.words)
            if (word != blankTileWord) {
                options.inFront = readSpriteWord(word).inFront;
                break;
            }
    const ConvertedSpriteSheet converted =
        convertSpriteSheet({gba.files.tiles.name, gba.files.tiles.bytes, gba.files.tiles.size},
                           {gba.files.palettes.name, gba.files.palettes.bytes, gba.files.palettes.size}, options);
    if (!converted.ok())
        return "tileview: the Game Boy Advance sheet does not convert as read: " + converted.error + "\n";
    std::string report;
    for (const std::string& line : {tilesLine(gba, wsc, converted.tiles, options.tiles),
                                    palettesLine(gba, wsc, converted.palettes), tableLine(wsc, converted.table)})
        if (!line.empty())
            report += "tileview: " + line + "\n";
    return report;
}

} // namespace tileport
