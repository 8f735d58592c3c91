#include "screen/groupInfo.hpp"

#include "convert/conversionNeeds.hpp"
#include "convert/layout.hpp"
#include "convert/littleEndian.hpp"
#include "screen/eightBitNote.hpp"
#include "sources/headerDefaults.hpp"
#include "sources/mapShape.hpp"
#include "screen/render.hpp"
#include "error/toolError.hpp"

#include <bitset>

namespace tileport {

namespace {

constexpr std::size_t bankSize = 512;

struct Named {
    std::size_t highestTile = 0;
    std::size_t highestPalette = 0;
    std::bitset<16> palettes;
};

Named namedBy(const GroupFiles& files, Layout layout)
{
    Named named;
    for (std::size_t i = 0; i < files.map.bytes.size() / bytesPerWord; ++i) {
        const MapCell cell = readMapEntry(layout, readWord(files.map.bytes.data(), i));
        named.highestTile = std::max<std::size_t>(named.highestTile, cell.tile);
        named.highestPalette = std::max<std::size_t>(named.highestPalette, cell.palette);
        named.palettes.set(cell.palette);
    }
    return named;
}

void appendListed(std::string& list, const std::string& item, const char* separator)
{
    if (!list.empty())
        list += separator;
    list += item;
}

std::string plural(std::uintmax_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string paletteList(const std::bitset<16>& palettes)
{
    std::string list;
    for (std::size_t i = 0; i < palettes.size(); ++i)
        if (palettes.test(i))
            appendListed(list, std::to_string(i), " ");
    return list;
}

bool reads(const GroupFiles& files, const GroupFormat& format, const MapShape& shape)
{
    try {
        checkCells(files, format, shape);
    } catch (const ToolError&) {
        return false;
    }
    return true;
}

// Which tiles and palettes the entries name does not depend on where they lie, so a map that
// is not whole rows of the shape is read in rows of one cell.
std::string layoutLine(const GroupFiles& files, const GroupFormat& gbaFormat, const GroupFormat& wscFormat,
                       MapShape shape)
{
    try {
        static_cast<void>(drawableCells(files, gbaFormat, shape));
    } catch (const ToolError&) {
        shape = MapShape{1, false};
    }
    if (gbaFormat.affine)
        return std::string("layout: an affine map, of Game Boy Advance files: ") +
               (reads(files, gbaFormat, shape) ? "reads as gba\n"
                                               : "reads as neither: the map names tiles the file does not hold\n");
    const bool gba = reads(files, gbaFormat, shape);
    const bool wsc = reads(files, wscFormat, shape);
    return std::string("layout: ") +
           (gba && wsc ? "reads as gba and as wsc"
            : gba      ? "reads as gba, not as wsc"
            : wsc      ? "reads as wsc, not as gba"
                       : "reads as neither: the map names tiles or palettes the files do not hold") +
           "\n";
}

std::string widthsLine(std::size_t entries)
{
    std::string widths;
    for (std::size_t width = 1; width <= std::min(entries, largestWidth); ++width)
        if (entries % width == 0)
            appendListed(widths, std::to_string(width), ", ");
    return "widths the map allows: " + (widths.empty() ? std::string("none") : widths) + "\n";
}

// The tiles an affine map names: one byte a cell, 8-bit tiles, no palette numbers.
std::string affineLines(const GroupFiles& files)
{
    std::size_t highest = 0;
    for (const std::uint8_t entry : files.map.bytes)
        highest = std::max<std::size_t>(highest, readAffineMapEntry(entry).tile);
    return "highest tile named: " + std::to_string(highest) + " read as an affine map\n"
           "tiles past 511 named: no, an affine map names tiles 0 to 255\n"
           "palettes named: none, an affine map's 8-bit tiles take one palette of 256 colours\n";
}

// What tileconv would write of the group read as gbaFormat says, with no option of its own.
std::string needsLines(const GroupFiles& files, const GroupFormat& gbaFormat, const MapShape& shape)
{
    BackgroundOptions options;
    options.bits = gbaFormat.eightBit ? 8 : 4;
    options.affine = gbaFormat.affine;
    options.shape = shape.widthCells == 0 ? MapShape{} : shape;
    options.widthGiven = shape.widthCells != 0 && (shape.widthGiven || !gbaFormat.affine);
    const auto fileOf = [](const LoadedFile& file) { return BackgroundFile{file.name, file.bytes, file.size}; };
    const ConversionNeeds needs =
        conversionNeeds(fileOf(files.map), fileOf(files.tiles), fileOf(files.palettes), options);
    const auto written = [](std::size_t palettes, std::size_t tiles) {
        return plural(palettes, "palette", "palettes") + ", " + plural(tiles, "tile", "tiles") + "\n";
    };
    std::string lines;
    if (!needs.refusal.empty()) {
        lines = "tileconv writes: nothing: " + needs.refusal + "\n";
        if (needs.reduced && needs.reduced->refusal.empty())
            lines += "tileconv --reduce-colours writes: " + plural(needs.reduced->palettes, "palette", "palettes") + ", " +
                     plural(needs.reduced->tiles, "tile", "tiles") + "; " + colourChangeText(needs.reduced->change) + "\n";
        else if (needs.reduced)
            lines += "tileconv --reduce-colours writes: nothing: " + needs.reduced->refusal + "\n";
    } else
        lines = "tileconv writes: " + written(needs.palettes, needs.tiles) + "tileconv --dedupe writes: " +
                (needs.dedupedRefusal.empty() ? written(needs.dedupedPalettes, needs.dedupedTiles)
                                              : "nothing: " + needs.dedupedRefusal + "\n");
    lines += "tiles of more than 15 colours: ";
    if (!needs.firstManyColour)
        return lines + "none\n";
    const ManyColourTile& first = *needs.firstManyColour;
    const MapShape cells = shape.widthCells == 0 ? MapShape{1, false} : shape;
    return lines + std::to_string(needs.manyColourTiles) + ", the first tile " + std::to_string(first.tile) + " (" +
           plural(first.colours, "colour", "colours") + "), shown at " + cellName(cells, cellOfEntry(cells, first.entry)) +
           "\n";
}

} // namespace

std::string groupInfo(const GroupFiles& files, const GroupFormat& gbaFormat, const MapShape& given,
                      const GroupFormat& wscFormat, const std::string& notASource)
{
    const std::size_t entryBytes = mapEntryBytesOf(gbaFormat);
    const std::uintmax_t entries = files.map.size / entryBytes;
    const std::uintmax_t tiles4 = files.tiles.size / tileBytes;
    const std::uintmax_t colours = files.palettes.size / bytesPerWord;
    std::string info = "map file: " + files.map.name + ", " + plural(files.map.size, "byte", "bytes") + ", " +
                       plural(entries, "entry", "entries") + (gbaFormat.affine ? " of one byte (an affine map)" : "") +
                       "\n";
    info += "tile file: " + files.tiles.name + ", " + plural(files.tiles.size, "byte", "bytes") + ", " +
            plural(tiles4, "tile", "tiles") + " read as 4-bit, " +
            plural(files.tiles.size / eightBitTileBytes, "tile", "tiles") + " read as 8-bit\n";
    info += "palette file: " + files.palettes.name + ", " + plural(files.palettes.size, "byte", "bytes") + ", " +
            plural(colours, "colour", "colours") + ", " +
            plural(palettesBegun(files.palettes.size), "palette", "palettes") + " of 16\n";
    if (entries != 0 && gbaFormat.affine)
        info += affineLines(files);
    if (entries != 0 && !gbaFormat.affine) {
        const Named gba = namedBy(files, Layout::gba);
        const Named wsc = namedBy(files, Layout::wsc);
        info += "highest tile named: " + std::to_string(gba.highestTile) + " read as gba, " +
                std::to_string(wsc.highestTile) + " read as wsc\n";
        info += "highest palette named: " + std::to_string(gba.highestPalette) + " read as gba, " +
                std::to_string(wsc.highestPalette) + " read as wsc\n";
        info += std::string("tiles past 511 named: ") + (gba.highestTile >= bankSize ? "yes" : "no") +
                " read as gba, " + (wsc.highestTile >= bankSize ? "yes" : "no") + " read as wsc\n";
        info += "palettes named read as gba: " + paletteList(gba.palettes) + "\n";
        info += "palettes named read as wsc: " + paletteList(wsc.palettes) + "\n";
        info += std::string("tiles look 8-bit: ") +
                (looksEightBit(files) ? "yes, read as gba the map names only the first half of the 4-bit tiles\n"
                                      : "no\n");
    }
    info += widthsLine(static_cast<std::size_t>(entries));
    info += gbaFormat.affine ? std::string("whole 32 x 32-cell screen blocks: no, an affine map is stored in rows\n")
            : entries != 0 && entries % (blockSide * blockSide) == 0
                ? "whole 32 x 32-cell screen blocks: " + std::to_string(entries / (blockSide * blockSide)) + "\n"
                : std::string("whole 32 x 32-cell screen blocks: no\n");
    std::string fits;
    MapShape shape = given;
    try {
        shape = gbaFormat.affine ? affineShape(files.map, given) : given;
        static_cast<void>(drawableCells(files, gbaFormat, shape));
    } catch (const ToolError& error) {
        fits = std::string(" (") + error.what() + ")";
    }
    // An affine map of no square's size and no width given has no shape.
    info += "shape read: " +
            (shape.widthCells == 0 ? std::string("none")
                                   : std::to_string(shape.widthCells) + " cells wide" +
                                         (shape.screenBlocks ? ", in screen blocks" : ", in rows")) +
            fits + "\n";
    info += layoutLine(files, gbaFormat, wscFormat, shape.widthCells == 0 ? MapShape{1, false} : shape);
    if (entries != 0)
        info += notASource.empty() ? needsLines(files, gbaFormat, shape)
                                   : "tileconv writes: nothing: " + notASource + "\n";
    if (files.header) {
        const ArrayHeader& header = *files.header;
        if (header.bits)
            info += "header bit depth: " + std::to_string(*header.bits) + "\n";
        if (header.map != ArrayHeader::MapKind::unknown)
            info += "header map: " + mapKindText(header.map) + "\n";
        if (header.widthCells)
            info += "header map size: " + mapSizeText(header) + "\n";
        std::string compressed;
        for (const auto& [flag, part] : {std::pair{header.mapCompressed, "map"}, std::pair{header.tilesCompressed, "tiles"},
                                         std::pair{header.paletteCompressed, "palette"}})
            if (flag)
                appendListed(compressed, part, ", ");
        info += "header compressed: " + (compressed.empty() ? std::string("none") : compressed) + "\n";
        for (const std::string& line : header.lines)
            info += "header line: " + line + "\n";
    }
    return info;
}

} // namespace tileport
