#include "convert/background.hpp"

#include "convert/conversionSteps.hpp"
#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "palettes/palettePacking.hpp"
#include "convert/tilePixels.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tileport {

namespace {

constexpr std::size_t tileNumbers = 1024;
constexpr std::size_t paletteNumbers = 16;

using Refusal = ConversionRefusal;

// The map as cells: one per entry, in the file's order.
struct ReadMap {
    MapShape shape;
    std::vector<MapCell> cells;
};

// The console's affine screens are squares of 16, 32, 64 or 128 cells.
std::size_t affineSide(const BackgroundFile& map)
{
    for (const std::size_t side : {16, 32, 64, 128})
        if (map.bytes.size() == side * side)
            return side;
    throw Refusal(map.name + ": " + plural(map.bytes.size(), "byte") +
                  " is not an affine map the Game Boy Advance has: 16 x 16, 32 x 32, 64 x 64 or 128 x 128 cells "
                  "(256, 1024, 4096 or 16384 bytes); --width tells the width of another");
}

ReadMap readMap(const BackgroundFile& map, const BackgroundOptions& options)
{
    ReadMap read{options.shape, {}};
    if (map.bytes.empty())
        throw Refusal(map.name + " holds no map entries");
    if (options.affine) {
        read.shape.screenBlocks = false;
        if (!options.widthGiven)
            read.shape.widthCells = affineSide(map);
        read.cells.reserve(map.bytes.size());
        for (const std::uint8_t entry : map.bytes)
            read.cells.push_back(readAffineMapEntry(entry));
    } else {
        if (map.bytes.size() % bytesPerWord != 0)
            throw Refusal(map.name + ": " + plural(map.bytes.size(), "byte") +
                          " is not a whole number of 2-byte entries");
        const std::size_t entries = map.bytes.size() / bytesPerWord;
        read.cells.reserve(entries);
        for (std::size_t i = 0; i < entries; ++i)
            read.cells.push_back(readGbaMapEntry(readWord(map.bytes.data(), i)));
    }
    const std::size_t entries = read.cells.size();
    const std::size_t width = read.shape.widthCells;
    if (read.shape.screenBlocks && entries % (width * blockSide) != 0) {
        const std::size_t blocks = width / blockSide;
        throw Refusal(map.name + " holds " + std::to_string(entries) +
                      " entries, not whole rows of screen blocks: at a width of " + std::to_string(width) +
                      " cells a row is " + plural(blocks, "block") + " of 32 x 32 cells, " +
                      std::to_string(width * blockSide) + " entries");
    }
    if (entries % width != 0)
        throw Refusal(map.name + " holds " + std::to_string(entries) + " entries, not a multiple of the width of " +
                      std::to_string(width) + " cells");
    return read;
}

std::string cellOf(const ReadMap& map, std::size_t entry)
{
    return cellName(map.shape, cellOfEntry(map.shape, entry));
}

// The entries' tiles, moved to the base; a tile past 1023 there, or one the tile file does
// not hold when its pixels are needed, is refused.
void placeTiles(ReadMap& map, const BackgroundFile& tiles, std::uintmax_t tileCount, bool pixelsNeeded,
                unsigned tileBase)
{
    if (tileBase + tileCount > tileNumbers)
        throw Refusal(tiles.name + " holds " + plural(tileCount, "tile") + ": from tile base " +
                      std::to_string(tileBase) + " only " + std::to_string(tileNumbers - tileBase) + " fit");
    for (std::size_t entry = 0; entry < map.cells.size(); ++entry) {
        MapCell& cell = map.cells[entry];
        if (pixelsNeeded && cell.tile >= tileCount)
            throw Refusal(cellOf(map, entry) + " names tile " + std::to_string(cell.tile) + ", but " + tiles.name +
                          " holds " + plural(tileCount, "tile"));
        if (cell.tile + tileBase >= tileNumbers)
            throw Refusal(cellOf(map, entry) + " names tile " + std::to_string(cell.tile) + ": at tile base " +
                          std::to_string(tileBase) + " that is tile " + std::to_string(cell.tile + tileBase) +
                          ", past 1023");
    }
}

std::vector<std::uint8_t> writeMap(const ReadMap& map, unsigned tileBase, unsigned paletteBase,
                                   std::span<const std::uint8_t> paletteOfTile, bool byTile)
{
    std::vector<std::uint8_t> out(map.cells.size() * bytesPerWord);
    for (std::size_t entry = 0; entry < map.cells.size(); ++entry) {
        MapCell cell = map.cells[entry];
        const std::uint8_t palette = paletteOfTile[byTile ? cell.tile : cell.palette];
        cell.tile = static_cast<std::uint16_t>(cell.tile + tileBase);
        cell.palette = static_cast<std::uint8_t>(palette + paletteBase);
        writeWord(out.data(), entry, writeWscMapEntry(cell));
    }
    return out;
}

std::vector<std::uint8_t> convertFourBitTiles(std::span<const std::uint8_t> tiles, TileLayout layout)
{
    std::vector<std::uint8_t> out;
    out.reserve(tiles.size());
    if (layout == TileLayout::packed) {
        for (const std::uint8_t byte : tiles)
            out.push_back(swapTilePixels(byte));
        return out;
    }
    for (std::size_t start = 0; start < tiles.size(); start += tileBytes) {
        TileIndices tile{};
        for (int y = 0; y < tileSide; ++y)
            for (int x = 0; x < tileSide; ++x)
                tile[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                    gbaTilePixel(tiles.data() + start + static_cast<std::size_t>(y) * tileRowBytes, x);
        appendTile(out, tile, layout);
    }
    return out;
}

// A 4-bit map keeps its palette numbers when they are below the limit, or has the ones it uses
// renumbered in order when there are few enough of them.
ConvertedBackground convertFourBit(ReadMap& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                                   const BackgroundOptions& options, std::size_t allowed)
{
    if (sizeOf(tiles) % tileBytes != 0)
        throw Refusal(tiles.name + ": " + plural(sizeOf(tiles), "byte") +
                      " is not a whole number of 32-byte tiles");
    placeTiles(map, tiles, sizeOf(tiles) / tileBytes, false, options.tileBase);
    std::array<bool, paletteNumbers> used{};
    for (const MapCell& cell : map.cells)
        used[cell.palette] = true;
    const std::size_t usedCount = static_cast<std::size_t>(std::count(used.begin(), used.end(), true));
    const std::size_t highest = static_cast<std::size_t>(std::find(used.rbegin(), used.rend(), true) - used.rbegin());
    const bool keepNumbers = paletteNumbers - highest <= allowed;
    if (!keepNumbers && usedCount > allowed)
        throw Refusal("the map uses " + plural(usedCount, "palette") + ", more than the " + std::to_string(allowed) +
                      " allowed");
    std::array<std::uint8_t, paletteNumbers> renumbered{};
    std::vector<std::uint8_t> paletteOut;
    if (keepNumbers) {
        for (std::size_t p = 0; p < paletteNumbers; ++p)
            renumbered[p] = static_cast<std::uint8_t>(p);
        // With no base and no limit given, every colour is converted, as tileport converts them.
        const bool whole = options.paletteBase == 0 && options.palettes == 0;
        const std::size_t bytes = whole ? palettes.bytes.size() : std::min(palettes.bytes.size(), allowed * paletteBytes);
        const std::size_t kept = bytes / bytesPerWord;
        for (std::size_t i = 0; i < kept; ++i)
            appendColour(paletteOut, convertPaletteColour(readWord(palettes.bytes.data(), i)));
    } else {
        std::uint8_t next = 0;
        for (std::size_t p = 0; p < paletteNumbers; ++p) {
            if (!used[p])
                continue;
            renumbered[p] = next++;
            for (std::size_t c = 0; c < coloursPerPalette; ++c) {
                const std::size_t index = p * coloursPerPalette + c;
                const bool held = (index + 1) * bytesPerWord <= palettes.bytes.size();
                appendColour(paletteOut, held ? convertPaletteColour(readWord(palettes.bytes.data(), index)) : 0);
            }
        }
    }
    ConvertedBackground out;
    out.map = writeMap(map, options.tileBase, options.paletteBase, renumbered, false);
    out.tiles = convertFourBitTiles(tiles.bytes, options.tiles);
    out.palettes = std::move(paletteOut);
    return out;
}

// What the 8-bit path knows of each tile the map uses.
struct TileColours {
    bool used = false;
    std::size_t firstEntry = 0;
    ColourSet colours;
    std::size_t bank = 0;        // when inOneBank
    bool inOneBank = true;       // every index it uses is 16b+1 to 16b+15
    bool opaque = false;         // any index other than 0
};

std::vector<TileColours> readTileColours(const ReadMap& map, const BackgroundFile& tiles, std::size_t tileCount,
                                         const EightBitPalette& palette)
{
    std::vector<TileColours> found(tileCount);
    for (std::size_t entry = 0; entry < map.cells.size(); ++entry) {
        TileColours& tile = found[map.cells[entry].tile];
        if (tile.used)
            continue;
        tile.used = true;
        tile.firstEntry = entry;
        const std::uint8_t* pixels = tiles.bytes.data() + map.cells[entry].tile * eightBitTileBytes;
        for (std::size_t i = 0; i < eightBitTileBytes; ++i) {
            const std::uint8_t index = pixels[i];
            if (index == 0)
                continue;
            const std::size_t bank = index / coloursPerPalette;
            if (index % coloursPerPalette == 0 || (tile.opaque && bank != tile.bank))
                tile.inOneBank = false;
            tile.bank = bank;
            tile.opaque = true;
            tile.colours.set(palette.number[index]);
        }
        if (tile.colours.count() > coloursBesideZero)
            throw Refusal(tiles.name + ": tile " + std::to_string(map.cells[entry].tile) + ", shown at " +
                          cellOf(map, entry) + ", has " + plural(tile.colours.count(), "colour") +
                          "; a palette holds 15 besides colour 0");
    }
    return found;
}

// The banks as the palettes, numbered as they are when they fit below the limit, else the ones
// used in order; nothing when a tile crosses banks or too many are used.
bool keepBanks(const std::vector<TileColours>& tiles, std::size_t allowed, std::vector<std::size_t>& bankPalettes)
{
    std::array<bool, paletteNumbers> used{};
    for (const TileColours& tile : tiles) {
        if (!tile.used || !tile.opaque)
            continue;
        if (!tile.inOneBank)
            return false;
        used[tile.bank] = true;
    }
    const std::size_t highest = paletteNumbers - static_cast<std::size_t>(std::find(used.rbegin(), used.rend(), true) -
                                                                            used.rbegin());
    bankPalettes.clear();
    if (highest <= allowed) {
        for (std::size_t b = 0; b < std::max<std::size_t>(highest, 1); ++b)
            bankPalettes.push_back(b);
        return true;
    }
    for (std::size_t b = 0; b < paletteNumbers; ++b)
        if (used[b])
            bankPalettes.push_back(b);
    return bankPalettes.size() <= allowed;
}

ConvertedBackground convertEightBit(ReadMap& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                                    const BackgroundOptions& options, std::size_t allowed)
{
    if (sizeOf(tiles) % eightBitTileBytes != 0)
        throw Refusal(tiles.name + ": " + plural(sizeOf(tiles), "byte") +
                      " is not a whole number of 64-byte tiles");
    const EightBitPalette palette = readEightBitPalette(palettes);
    placeTiles(map, tiles, sizeOf(tiles) / eightBitTileBytes, true, options.tileBase);
    const std::size_t tileCount = tiles.bytes.size() / eightBitTileBytes;
    const std::vector<TileColours> tileColours = readTileColours(map, tiles, tileCount, palette);

    // Each output palette's 15 colours after colour 0, and each tile's palette.
    std::vector<std::array<std::uint16_t, coloursBesideZero>> outPalettes;
    std::vector<std::uint8_t> paletteOfTile(tileCount, 0);
    // Each tile's pixels: from an 8-bit index to a slot of its palette.
    std::vector<std::array<std::uint8_t, eightBitColours>> slots;
    std::vector<std::size_t> bankPalettes;
    if (keepBanks(tileColours, allowed, bankPalettes)) {
        for (const std::size_t bank : bankPalettes) {
            auto& colours = outPalettes.emplace_back();
            for (std::size_t c = 0; c < coloursBesideZero; ++c)
                colours[c] = palette.colour[bank * coloursPerPalette + c + 1];
        }
        for (std::size_t t = 0; t < tileCount; ++t) {
            const TileColours& tile = tileColours[t];
            if (tile.used && tile.opaque)
                paletteOfTile[t] = static_cast<std::uint8_t>(
                    std::find(bankPalettes.begin(), bankPalettes.end(), tile.bank) - bankPalettes.begin());
        }
        std::array<std::uint8_t, eightBitColours> lowBits{};
        for (std::size_t i = 0; i < eightBitColours; ++i)
            lowBits[i] = static_cast<std::uint8_t>(i % coloursPerPalette);
        slots.assign(outPalettes.size(), lowBits);
    } else {
        std::vector<ColourSet> sets;
        for (const TileColours& tile : tileColours)
            if (tile.used)
                sets.push_back(tile.colours);
        const PalettePacking packing = packColourSets(sets, coloursBesideZero);
        for (std::size_t t = 0; t < tileCount; ++t) {
            const TileColours& tile = tileColours[t];
            if (!tile.used)
                continue;
            const std::size_t index = homeOf(packing, tile.colours);
            if (index >= allowed)
                throw Refusal("the tiles' colours need " + plural(packing.size(), "palette") +
                              " by the best packing found, more than the " + std::to_string(allowed) +
                              " allowed: tile " + std::to_string(t) + ", shown at " + cellOf(map, tile.firstEntry) +
                              ", of " + plural(tile.colours.count(), "colour") + ", has no room");
            paletteOfTile[t] = static_cast<std::uint8_t>(index);
        }
        for (const PackedPalette& packed : packedPalettes(packing, palette)) {
            outPalettes.push_back(packed.colours);
            slots.push_back(packed.slotOfIndex);
        }
    }

    ConvertedBackground out;
    out.map = writeMap(map, options.tileBase, options.paletteBase, paletteOfTile, true);
    out.tiles.reserve(tileCount * tileBytes);
    for (std::size_t t = 0; t < tileCount; ++t) {
        // A tile the map does not use has no palette: it comes out blank.
        TileIndices tile{};
        if (tileColours[t].used) {
            const auto& slotOf = slots[paletteOfTile[t]];
            const std::uint8_t* pixels = tiles.bytes.data() + t * eightBitTileBytes;
            for (std::size_t y = 0; y < tileSide; ++y)
                for (std::size_t x = 0; x < tileSide; ++x) {
                    const std::uint8_t index = pixels[y * eightBitTileRowBytes + x];
                    tile[y][x] = index == 0 ? 0 : slotOf[index];
                }
        }
        appendTile(out.tiles, tile, options.tiles);
    }
    for (const auto& colours : outPalettes) {
        appendColour(out.palettes, palette.colour[0]);
        for (const std::uint16_t colour : colours)
            appendColour(out.palettes, colour);
    }
    return out;
}

} // namespace

ConvertedBackground convertBackground(const BackgroundFile& map, const BackgroundFile& tiles,
                                      const BackgroundFile& palettes, const BackgroundOptions& options)
{
    try {
        if (options.tileBase >= tileNumbers || options.paletteBase >= paletteNumbers)
            throw Refusal("the tile base is 0-1023 and the palette base 0-15");
        const std::size_t room = paletteNumbers - options.paletteBase;
        const std::size_t allowed = options.palettes == 0 ? room : options.palettes;
        if (allowed > room)
            throw Refusal("at palette base " + std::to_string(options.paletteBase) + " at most " +
                          plural(room, "palette") + " fit, not " + std::to_string(allowed));
        ReadMap read = readMap(map, options);
        if (options.affine || options.bits == 8)
            return convertEightBit(read, tiles, palettes, options, allowed);
        if (sizeOf(palettes) % bytesPerWord != 0)
            throw Refusal(palettes.name + ": " + plural(sizeOf(palettes), "byte") +
                          " is not a whole number of 2-byte colours");
        return convertFourBit(read, tiles, palettes, options, allowed);
    } catch (const Refusal& refusal) {
        ConvertedBackground refused;
        refused.error = refusal.what();
        return refused;
    }
}

} // namespace tileport
