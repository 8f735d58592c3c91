#include "convert/background.hpp"

#include "convert/colourReduction.hpp"
#include "convert/conversionSteps.hpp"
#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "palettes/palettePacking.hpp"
#include "convert/tilePixels.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <stdexcept>

namespace tileport {

namespace {

constexpr std::size_t tileNumbers = 1024;
constexpr std::size_t paletteNumbers = 16;

using Refusal = ConversionRefusal;

// The map as cells: one per entry, in the file's order.
struct ReadMap {
    // Starts as the caller's shape; readMap changes it for affine maps, so later steps must use
    // this one and not the options.
    MapShape shape;
    std::vector<MapCell> cells;
};

ReadMap readMap(const BackgroundFile& map, const BackgroundOptions& options)
{
    ReadMap read{options.shape, {}};
    if (sizeOf(map) > largestMapFileBytes)
        throw Refusal(map.name + ": " + plural(sizeOf(map), "byte") + ", more than the " +
                      std::to_string(largestMapFileBytes) + " of a map converted");
    if (options.affine) {
        read.shape.screenBlocks = false;
        if (!options.widthGiven && !map.bytes.empty()) {
            read.shape.widthCells = affineSide(map.bytes.size());
            if (read.shape.widthCells == 0)
                throw Refusal(map.name + ": " + plural(map.bytes.size(), "byte") +
                              " is not an affine map the Game Boy Advance has: 16 x 16, 32 x 32, 64 x 64 or 128 x 128 "
                              "cells (256, 1024, 4096 or 16384 bytes); --width tells the width of another");
        }
    }
    const std::size_t entryBytes = options.affine ? 1 : bytesPerWord;
    if (const auto fault = mapShapeFault(map.name, map.bytes.size(), entryBytes, read.shape))
        throw Refusal(*fault);
    const std::size_t entries = map.bytes.size() / entryBytes;
    read.cells.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i)
        read.cells.push_back(options.affine ? readAffineMapEntry(map.bytes[i])
                                            : readGbaMapEntry(readWord(map.bytes.data(), i)));
    return read;
}

// Goes through the shape because in screen block order an entry's index divided by the width does
// not give its row.
std::string cellOf(const ReadMap& map, std::size_t entry)
{
    return cellName(map.shape, cellOfEntry(map.shape, entry));
}

// The tiles the file holds, of tileSize bytes each; refused when it is not a whole number of them.
std::uintmax_t tilesHeld(const BackgroundFile& tiles, std::size_t tileSize)
{
    if (sizeOf(tiles) % tileSize != 0)
        throw Refusal(tiles.name + ": " + plural(sizeOf(tiles), "byte") + " is not a whole number of " +
                      std::to_string(tileSize) + "-byte tiles");
    return sizeOf(tiles) / tileSize;
}

// The entries' tiles checked: one the tile file does not hold, or past the tiles its bytes hold
// (readable), is refused when its pixels are needed (always when tiles are merged), and unmerged,
// one past 1023 at the base or a file of more tiles than fit from it (merged tiles are counted
// once merged).
void checkTiles(const ReadMap& map, const BackgroundFile& tiles, std::uintmax_t tileCount, std::size_t readable,
                bool pixelsNeeded, const BackgroundOptions& options)
{
    const unsigned tileBase = options.tileBase;
    if (!options.dedupe && tileBase + tileCount > tileNumbers)
        throw Refusal(tiles.name + " holds " + plural(tileCount, "tile") + ": from tile base " +
                      std::to_string(tileBase) + " only " + std::to_string(tileNumbers - tileBase) + " fit");
    for (std::size_t entry = 0; entry < map.cells.size(); ++entry) {
        const MapCell& cell = map.cells[entry];
        if ((pixelsNeeded || options.dedupe) && cell.tile >= std::min<std::uintmax_t>(tileCount, readable))
            throw Refusal(cellOf(map, entry) + " names tile " + std::to_string(cell.tile) + ", but " + tiles.name +
                          " holds " + plural(tileCount, "tile"));
        if (!options.dedupe && cell.tile + tileBase >= tileNumbers)
            throw Refusal(cellOf(map, entry) + " names tile " + std::to_string(cell.tile) + ": at tile base " +
                          std::to_string(tileBase) + " that is tile " + std::to_string(cell.tile + tileBase) +
                          ", past 1023");
    }
}

// What the output holds: the colours of a palette (colour 0 among them), the palettes the map may
// name from the base, and how a tile is stored. The screen's 4-bit tiles here; a sprite sheet or
// a 2-bit screen is another room for the same steps.
struct OutputRoom {
    std::size_t colours = coloursPerPalette;
    std::size_t palettes = paletteNumbers;
    TileLayout layout = TileLayout::packed;
};

// The cells as entries naming tiles and palettes from the bases.
std::vector<std::uint8_t> writeMap(std::span<const MapCell> cells, const BackgroundOptions& options)
{
    std::vector<std::uint8_t> out(cells.size() * bytesPerWord);
    for (std::size_t entry = 0; entry < cells.size(); ++entry) {
        MapCell cell = cells[entry];
        cell.tile = static_cast<std::uint16_t>(cell.tile + options.tileBase);
        cell.palette = static_cast<std::uint8_t>(cell.palette + options.paletteBase);
        writeWord(out.data(), entry, writeWscMapEntry(cell));
    }
    return out;
}

std::vector<std::uint8_t> writeTiles(std::span<const TileIndices> tiles, TileLayout layout)
{
    std::vector<std::uint8_t> out;
    out.reserve(tiles.size() * tileBytes);
    for (const TileIndices& tile : tiles)
        appendTile(out, tile, layout);
    return out;
}

TileIndices fourBitTile(std::span<const std::uint8_t> tiles, std::size_t tile)
{
    TileIndices indices{};
    const std::uint8_t* start = tiles.data() + tile * tileBytes;
    for (int y = 0; y < tileSide; ++y)
        for (int x = 0; x < tileSide; ++x)
            indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                gbaTilePixel(start + static_cast<std::size_t>(y) * tileRowBytes, x);
    return indices;
}

// With dedupe, the tiles merged and the cells renamed to them, refused when more remain than fit
// from the tile base; then the map and the tile file.
void writeMergedTiles(ConvertedBackground& out, std::vector<MapCell>& cells, std::span<const TileIndices> tiles,
                      const BackgroundFile& tileFile, const BackgroundOptions& options, const OutputRoom& room)
{
    const std::vector<TileIndices> merged = mergeTiles(tiles, cells);
    if (options.tileBase + merged.size() > tileNumbers)
        throw Refusal(tileFile.name + " holds " + plural(merged.size(), "distinct tile") +
                      " that the map names: from tile base " + std::to_string(options.tileBase) + " only " +
                      std::to_string(tileNumbers - options.tileBase) + " fit");
    out.map = writeMap(cells, options);
    out.tiles = writeTiles(merged, room.layout);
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
    for (std::size_t tile = 0; tile < tiles.size() / tileBytes; ++tile)
        appendTile(out, fourBitTile(tiles, tile), layout);
    return out;
}

// A 4-bit map's palettes: the output palette of each source palette, and whether the numbers
// are kept.
struct FourBitPalettes {
    std::array<std::uint8_t, paletteNumbers> renumbered{};
    std::array<bool, paletteNumbers> used{};
    bool keepNumbers = false;
    std::size_t taken = 0; // palettes 0 to the highest the map uses
};

// The numbers are kept when the palettes from 0 to the highest the map uses fit the room (merged,
// and the banks not kept wherever they fit, only when that writes no palette the map does not
// use), else the ones used are renumbered in order when there are few enough of them.
FourBitPalettes chooseFourBitPalettes(const ReadMap& map, const BackgroundOptions& options, const OutputRoom& room)
{
    FourBitPalettes chosen;
    for (const MapCell& cell : map.cells)
        chosen.used[cell.palette] = true;
    const std::size_t usedCount = static_cast<std::size_t>(std::count(chosen.used.begin(), chosen.used.end(), true));
    const std::size_t taken =
        paletteNumbers - static_cast<std::size_t>(std::find(chosen.used.rbegin(), chosen.used.rend(), true) -
                                                  chosen.used.rbegin());
    chosen.taken = taken;
    chosen.keepNumbers = taken <= room.palettes && (!options.dedupe || options.keepBanks || taken == usedCount);
    if (!chosen.keepNumbers && usedCount > room.palettes)
        throw Refusal("the map uses " + plural(usedCount, "palette") + ", more than the " +
                      std::to_string(room.palettes) + " allowed");
    std::uint8_t next = 0;
    for (std::size_t p = 0; p < paletteNumbers; ++p)
        chosen.renumbered[p] = chosen.keepNumbers ? static_cast<std::uint8_t>(p) : chosen.used[p] ? next++ : 0;
    return chosen;
}

std::vector<std::uint8_t> writeFourBitPalettes(const FourBitPalettes& chosen, const BackgroundFile& palettes,
                                               const BackgroundOptions& options, const OutputRoom& room)
{
    std::vector<std::uint8_t> out;
    if (chosen.keepNumbers) {
        // With no base and no limit given, every colour is converted, as tileport converts them;
        // merged, the numbering is the copy's own, and palettes past the map's are left out.
        const bool whole = options.paletteBase == 0 && options.palettes == 0 && !options.dedupe;
        if (whole && sizeOf(palettes) > largestPaletteFileBytes)
            throw Refusal(palettes.name + ": " + plural(sizeOf(palettes), "byte") + ", more than the " +
                          std::to_string(largestPaletteFileBytes) + " of a palette file converted whole; " +
                          "--palettes 16 converts the first 16 palettes");
        const std::size_t kept = options.dedupe ? std::min<std::size_t>(chosen.taken, room.palettes) : room.palettes;
        const std::size_t bytes =
            whole ? palettes.bytes.size() : std::min(palettes.bytes.size(), kept * room.colours * bytesPerWord);
        for (std::size_t i = 0; i < bytes / bytesPerWord; ++i)
            appendColour(out, convertPaletteColour(readWord(palettes.bytes.data(), i)));
        return out;
    }
    // Renumbered, palette 0 may be another: each starts with the backdrop, colour 0 of palette 0,
    // which index 0 shows whatever colour 0 of a cell's palette is.
    for (std::size_t p = 0; p < paletteNumbers; ++p) {
        if (!chosen.used[p])
            continue;
        for (std::size_t c = 0; c < room.colours; ++c) {
            const std::size_t index = c == 0 ? 0 : p * coloursPerPalette + c;
            const bool held = (index + 1) * bytesPerWord <= palettes.bytes.size();
            appendColour(out, held ? convertPaletteColour(readWord(palettes.bytes.data(), index)) : 0);
        }
    }
    return out;
}

ConvertedBackground convertFourBitShown(ReadMap& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                                        const BackgroundOptions& options, const OutputRoom& room);

// The map's palettes kept (or renumbered in order), each tile written once a palette where merged.
ConvertedBackground convertFourBitByPalette(ReadMap& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                                            const BackgroundOptions& options, const OutputRoom& room)
{
    const FourBitPalettes chosen = chooseFourBitPalettes(map, options, room);
    for (MapCell& cell : map.cells)
        cell.palette = chosen.renumbered[cell.palette];
    ConvertedBackground out;
    if (options.dedupe) {
        std::vector<TileIndices> indices(tiles.bytes.size() / tileBytes);
        for (std::size_t t = 0; t < indices.size(); ++t)
            indices[t] = fourBitTile(tiles.bytes, t);
        writeMergedTiles(out, map.cells, indices, tiles, options, room);
    } else {
        out.map = writeMap(map.cells, options);
        out.tiles = convertFourBitTiles(tiles.bytes, room.layout);
    }
    out.palettes = writeFourBitPalettes(chosen, palettes, options, room);
    return out;
}

ConvertedBackground convertFourBit(ReadMap& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                                   const BackgroundOptions& options, const OutputRoom& room)
{
    const std::uintmax_t held = tilesHeld(tiles, tileBytes);
    checkTiles(map, tiles, held, tiles.bytes.size() / tileBytes, false, options);
    // Index 0 is transparent, so a bank's own colour 0 is never shown: merged as shown, every
    // palette starts with the backdrop, colour 0 of palette 0.
    if (options.dedupe) {
        if (options.backdropTransparent)
            return convertFourBitShown(map, tiles, palettes, options, room);
        // Neither merge is always the smaller: one picture drawn from several banks merges only
        // as shown, one shape in several palettes only palette by palette. The fewer tiles win,
        // then the fewer palettes.
        ReadMap shownMap = map;
        std::optional<ConvertedBackground> shown;
        try {
            shown = convertFourBitShown(shownMap, tiles, palettes, options, room);
        } catch (const Refusal& refusal) {
            // Refused both ways, the reason is told as the merge that packs the palettes finds it.
            try {
                return convertFourBitByPalette(map, tiles, palettes, options, room);
            } catch (const Refusal&) {
                throw refusal;
            }
        }
        try {
            ConvertedBackground byPalette = convertFourBitByPalette(map, tiles, palettes, options, room);
            if (std::pair(byPalette.tiles.size(), byPalette.palettes.size()) <
                std::pair(shown->tiles.size(), shown->palettes.size()))
                return byPalette;
        } catch (const Refusal&) {
        }
        return std::move(*shown);
    }
    if (options.backdropTransparent)
        throw Refusal("--backdrop-transparent takes 4-bit tiles only with --dedupe");
    return convertFourBitByPalette(map, tiles, palettes, options, room);
}

// What the 8-bit path knows of each tile the map uses.
struct TileColours {
    // False for a tile no entry names; its other fields are then just defaults and say nothing
    // about its pixels.
    bool used = false;
    // Kept for messages, so that a refusal can name a cell where the tile is seen.
    std::size_t firstEntry = 0;
    ColourSet colours;
    std::size_t bank = 0;        // when inOneBank
    bool inOneBank = true;       // every index it uses is 16b+1 to 16b+15
    bool opaque = false;         // any index other than 0
};

std::vector<TileColours> readTileColours(const ReadMap& map, const BackgroundFile& tiles, std::size_t tileCount,
                                         const EightBitPalette& palette, const OutputRoom& room)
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
        if (tile.colours.count() > room.colours - 1)
            throw Refusal(tiles.name + ": tile " + std::to_string(map.cells[entry].tile) + ", shown at " +
                          cellOf(map, entry) + ", has " + plural(tile.colours.count(), "colour") +
                          "; a palette holds " + std::to_string(room.colours - 1) + " besides colour 0");
    }
    return found;
}

// The colours of the tiles the map names merged, in the tile file's pixels, as reduceColours
// merges them, in the order the map first names the tiles.
ColourReduction reduceTileColours(const ReadMap& map, std::span<std::uint8_t> pixels, std::size_t tileCount,
                                  const EightBitPalette& palette, const OutputRoom& room)
{
    std::vector<bool> named(tileCount, false);
    std::vector<std::size_t> order;
    std::vector<TileIndices> tiles;
    for (const MapCell& cell : map.cells) {
        if (named[cell.tile])
            continue;
        named[cell.tile] = true;
        order.push_back(cell.tile);
        TileIndices& tile = tiles.emplace_back();
        for (std::size_t y = 0; y < tileSide; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(cell.tile * eightBitTileBytes + y * eightBitTileRowBytes),
                        tileSide, tile[y].begin());
    }
    ColourReduction reduced = reduceColours(tiles, palette, room.colours - 1, room.palettes);
    for (std::size_t t = 0; t < order.size(); ++t)
        for (std::size_t y = 0; y < tileSide; ++y)
            std::copy(tiles[t][y].begin(), tiles[t][y].end(),
                      pixels.begin() + static_cast<std::ptrdiff_t>(order[t] * eightBitTileBytes + y * eightBitTileRowBytes));
    return reduced;
}

// The palettes chosen for 8-bit tiles: each palette's colours after colour 0 and the slot each
// 8-bit index takes in it (0 for an index it does not hold), and each tile's palette.
struct PaletteChoice {
    std::vector<std::vector<std::uint16_t>> colours;
    std::vector<std::array<std::uint8_t, eightBitColours>> slots;
    std::vector<std::uint8_t> paletteOfTile;
};

// The banks as the palettes, at their numbers, when the palettes that takes, from 0 to the highest
// bank used, fit the room and are no more than mostPalettes; nothing when they are not, when a
// tile crosses banks, or when the room's palettes are not the size of a bank. oneSlotAColour gives the indices of a
// bank that are one colour after the cut to 12 bits the first one's slot, so that tiles showing
// the same picture become one tile when merged.
std::optional<PaletteChoice> chooseByBank(const std::vector<TileColours>& tiles, const EightBitPalette& palette,
                                          const OutputRoom& room, std::size_t mostPalettes, bool oneSlotAColour)
{
    if (room.colours != coloursPerPalette)
        return std::nullopt;
    std::array<bool, paletteNumbers> used{};
    for (const TileColours& tile : tiles) {
        if (!tile.used || !tile.opaque)
            continue;
        if (!tile.inOneBank)
            return std::nullopt;
        used[tile.bank] = true;
    }
    const std::size_t taken =
        paletteNumbers - static_cast<std::size_t>(std::find(used.rbegin(), used.rend(), true) - used.rbegin());
    if (taken > std::min(room.palettes, mostPalettes))
        return std::nullopt;
    std::vector<std::size_t> banks;
    for (std::size_t b = 0; b < std::max<std::size_t>(taken, 1); ++b)
        banks.push_back(b);
    PaletteChoice choice;
    std::array<std::uint8_t, eightBitColours> lowBits{};
    for (std::size_t i = 0; i < eightBitColours; ++i)
        lowBits[i] = static_cast<std::uint8_t>(i % coloursPerPalette);
    for (const std::size_t bank : banks) {
        auto& colours = choice.colours.emplace_back(room.colours - 1);
        for (std::size_t c = 0; c + 1 < room.colours; ++c)
            colours[c] = palette.colour[bank * coloursPerPalette + c + 1];
        auto& slots = choice.slots.emplace_back(lowBits);
        for (std::size_t c = 2; oneSlotAColour && c < coloursPerPalette; ++c) {
            const std::size_t index = bank * coloursPerPalette + c;
            for (std::size_t first = 1; first < c; ++first)
                if (palette.colour[bank * coloursPerPalette + first] == palette.colour[index]) {
                    slots[index] = static_cast<std::uint8_t>(first);
                    break;
                }
        }
    }
    choice.paletteOfTile.assign(tiles.size(), 0);
    for (std::size_t t = 0; t < tiles.size(); ++t)
        if (tiles[t].used && tiles[t].opaque)
            choice.paletteOfTile[t] =
                static_cast<std::uint8_t>(std::find(banks.begin(), banks.end(), tiles[t].bank) - banks.begin());
    return choice;
}

// Each palette's slot for each colour number it holds (0 for one it does not).
using SlotsOfNumbers = std::vector<std::array<std::uint8_t, eightBitColours>>;

// Each palette's colours in the order of their numbers, which keeps the artist's order.
SlotsOfNumbers slotsInOrder(const PalettePacking& packing)
{
    SlotsOfNumbers slots(packing.size());
    for (std::size_t p = 0; p < packing.size(); ++p) {
        std::uint8_t slot = 0;
        for (std::size_t n = 0; n < eightBitColours; ++n)
            if (packing[p].test(n))
                slots[p][n] = ++slot;
    }
    return slots;
}

// A tile's shape: each pixel numbered by the order its colour first appears in (0 where it is
// transparent), in the orientation of the four mirrors that gives the least numbering, and the
// colour numbers in that order.
struct TileShape {
    std::array<std::uint8_t, eightBitTileBytes> ranks{};
    std::vector<std::size_t> colours;
};

TileShape shapeOf(const std::uint8_t* pixels, const EightBitPalette& palette)
{
    TileShape best;
    for (const auto& [horizontal, vertical] : tileMirrors) {
        TileShape shape;
        for (std::size_t y = 0; y < tileSide; ++y)
            for (std::size_t x = 0; x < tileSide; ++x) {
                const std::uint8_t index = pixels[(vertical ? tileSide - 1 - y : y) * eightBitTileRowBytes +
                                                  (horizontal ? tileSide - 1 - x : x)];
                if (index == 0)
                    continue;
                const std::size_t number = palette.number[index];
                const auto known = std::find(shape.colours.begin(), shape.colours.end(), number);
                shape.ranks[y * tileSide + x] = static_cast<std::uint8_t>(known - shape.colours.begin() + 1);
                if (known == shape.colours.end())
                    shape.colours.push_back(number);
            }
        if (!horizontal && !vertical ? true : shape.ranks < best.ranks)
            best = std::move(shape);
    }
    return best;
}

// Each palette's colours ordered so that tiles of one shape in different palettes take the same
// slots, and so are one tile once merged: the shapes most tiles share first, each given the slots
// its tiles' colours already have where they agree, else the lowest free in most of their
// palettes; a tile whose palette cannot take them keeps its own. The colours left take the lowest
// slots free, in the order of their numbers.
SlotsOfNumbers slotsForShapes(const PalettePacking& packing, const BackgroundFile& tiles,
                              const std::vector<TileColours>& tileColours, std::span<const std::uint8_t> paletteOfTile,
                              const EightBitPalette& palette, const OutputRoom& room)
{
    const std::size_t capacity = room.colours - 1;
    SlotsOfNumbers slots(packing.size());
    std::vector<std::vector<bool>> taken(packing.size(), std::vector<bool>(capacity + 1, false));
    std::vector<TileShape> shapes(tileColours.size());
    std::map<std::array<std::uint8_t, eightBitTileBytes>, std::vector<std::size_t>> tilesOfShape;
    for (std::size_t t = 0; t < tileColours.size(); ++t)
        if (tileColours[t].used && tileColours[t].opaque) {
            shapes[t] = shapeOf(tiles.bytes.data() + t * eightBitTileBytes, palette);
            tilesOfShape[shapes[t].ranks].push_back(t);
        }
    std::vector<const std::vector<std::size_t>*> groups;
    for (const auto& [ranks, members] : tilesOfShape)
        if (members.size() > 1)
            groups.push_back(&members);
    std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a->size() > b->size(); });
    for (const std::vector<std::size_t>* members : groups) {
        const std::size_t colours = shapes[members->front()].colours.size();
        std::vector<std::uint8_t> target(colours, 0);
        std::vector<bool> inTarget(capacity + 1, false);
        for (const std::size_t t : *members)
            for (std::size_t i = 0; i < colours; ++i) {
                const std::uint8_t slot = slots[paletteOfTile[t]][shapes[t].colours[i]];
                if (slot != 0 && target[i] == 0 && !inTarget[slot]) {
                    target[i] = slot;
                    inTarget[slot] = true;
                }
            }
        for (std::size_t i = 0; i < colours; ++i) {
            if (target[i] != 0)
                continue;
            std::size_t best = 0;
            std::size_t bestFree = 0;
            for (std::size_t slot = 1; slot <= capacity; ++slot) {
                if (inTarget[slot])
                    continue;
                const auto free = static_cast<std::size_t>(std::count_if(members->begin(), members->end(), [&](std::size_t t) {
                    const std::size_t p = paletteOfTile[t];
                    return slots[p][shapes[t].colours[i]] == 0 && !taken[p][slot];
                }));
                if (best == 0 || free > bestFree) {
                    best = slot;
                    bestFree = free;
                }
            }
            target[i] = static_cast<std::uint8_t>(best);
            inTarget[best] = true;
        }
        for (const std::size_t t : *members) {
            const std::size_t p = paletteOfTile[t];
            const std::vector<std::size_t>& numbers = shapes[t].colours;
            bool fits = true;
            for (std::size_t i = 0; i < colours; ++i) {
                const std::uint8_t slot = slots[p][numbers[i]];
                fits = fits && (slot == target[i] || (slot == 0 && !taken[p][target[i]]));
            }
            if (!fits)
                continue;
            for (std::size_t i = 0; i < colours; ++i) {
                slots[p][numbers[i]] = target[i];
                taken[p][target[i]] = true;
            }
        }
    }
    for (std::size_t p = 0; p < packing.size(); ++p)
        for (std::size_t n = 0; n < eightBitColours; ++n) {
            if (!packing[p].test(n) || slots[p][n] != 0)
                continue;
            const auto free = static_cast<std::size_t>(std::find(taken[p].begin() + 1, taken[p].end(), false) - taken[p].begin());
            slots[p][n] = static_cast<std::uint8_t>(free);
            taken[p][free] = true;
        }
    return slots;
}

// The tiles' colour sets packed into palettes of the room's size: those some tile lies in first
// (a palette no tile is at home in is left out), in the packing's order, and each tile's.
struct PackedTiles {
    PalettePacking palettes;
    std::vector<std::size_t> home;
};

PackedTiles packTiles(const std::vector<TileColours>& tiles, const OutputRoom& room, const PalettePacking& fitted)
{
    // Palettes the colours were fitted to hold every tile's set, which the packing then drops.
    std::vector<ColourSet> sets(fitted.begin(), fitted.end());
    for (const TileColours& tile : tiles)
        if (tile.used)
            sets.push_back(tile.colours);
    const PalettePacking packing = packColourSets(sets, room.colours - 1);
    PackedTiles packed;
    packed.home.assign(tiles.size(), 0);
    std::vector<std::size_t> numberOf(packing.size(), packing.size());
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        if (!tiles[t].used)
            continue;
        const std::size_t home = homeOf(packing, tiles[t].colours);
        packed.home[t] = home;
        if (home < packing.size())
            numberOf[home] = 0;
    }
    for (std::size_t p = 0; p < packing.size(); ++p)
        if (numberOf[p] == 0) {
            numberOf[p] = packed.palettes.size();
            packed.palettes.push_back(packing[p]);
        }
    for (std::size_t t = 0; t < tiles.size(); ++t)
        if (tiles[t].used && packed.home[t] < packing.size())
            packed.home[t] = numberOf[packed.home[t]];
    return packed;
}

// The packed palettes as the output's; refused when a tile's lies past the room. byShape orders
// each palette's colours for the merging of tiles, else they keep the order of their numbers.
PaletteChoice chooseByPacking(const ReadMap& map, const BackgroundFile& tileFile, const std::vector<TileColours>& tiles,
                              const PackedTiles& packed, const EightBitPalette& palette, const OutputRoom& room,
                              bool byShape, std::span<const std::uint16_t> sourceTile)
{
    const PalettePacking& packing = packed.palettes;
    PaletteChoice choice;
    choice.paletteOfTile.assign(tiles.size(), 0);
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const TileColours& tile = tiles[t];
        if (!tile.used)
            continue;
        if (packed.home[t] >= room.palettes)
            throw Refusal("the tiles' colours need " + plural(packing.size(), "palette") +
                          " by the best packing found, more than the " + std::to_string(room.palettes) +
                          " allowed: tile " + std::to_string(sourceTile.empty() ? t : sourceTile[t]) + ", shown at " + cellOf(map, tile.firstEntry) +
                          ", of " + plural(tile.colours.count(), "colour") + ", has no room");
        choice.paletteOfTile[t] = static_cast<std::uint8_t>(packed.home[t]);
    }
    const SlotsOfNumbers slots = byShape ? slotsForShapes(packing, tileFile, tiles, choice.paletteOfTile, palette, room)
                                         : slotsInOrder(packing);
    for (std::size_t p = 0; p < packing.size(); ++p) {
        auto& colours = choice.colours.emplace_back(room.colours - 1);
        for (std::size_t n = 0; n < palette.colourOfNumber.size(); ++n)
            if (slots[p][n] != 0)
                colours[slots[p][n] - 1u] = palette.colourOfNumber[n];
        auto& slotOfIndex = choice.slots.emplace_back();
        for (std::size_t i = 1; i < eightBitColours; ++i)
            slotOfIndex[i] = slots[p][palette.number[i]];
    }
    return choice;
}

// Each tile's pixels as slots of its palette; a tile the map does not use has no palette and
// comes out blank.
std::vector<TileIndices> eightBitTiles(const BackgroundFile& tiles, const std::vector<TileColours>& tileColours,
                                       const PaletteChoice& choice)
{
    std::vector<TileIndices> out(tileColours.size());
    for (std::size_t t = 0; t < tileColours.size(); ++t) {
        if (!tileColours[t].used)
            continue;
        const auto& slotOf = choice.slots[choice.paletteOfTile[t]];
        const std::uint8_t* pixels = tiles.bytes.data() + t * eightBitTileBytes;
        for (std::size_t y = 0; y < tileSide; ++y)
            for (std::size_t x = 0; x < tileSide; ++x)
                out[t][y][x] = slotOf[pixels[y * eightBitTileRowBytes + x]];
    }
    return out;
}

// Every palette starts with the 8-bit palette's colour 0, which all of its tiles share.
std::vector<std::uint8_t> writeEightBitPalettes(const PaletteChoice& choice, const EightBitPalette& palette)
{
    std::vector<std::uint8_t> out;
    for (const auto& colours : choice.colours) {
        appendColour(out, palette.colour[0]);
        for (const std::uint16_t colour : colours)
            appendColour(out, colour);
    }
    return out;
}

ConvertedBackground convertEightBit(ReadMap& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                                    const BackgroundOptions& options, const OutputRoom& room,
                                    std::span<const std::uint16_t> sourceTile = {})
{
    const std::uintmax_t held = tilesHeld(tiles, eightBitTileBytes);
    const EightBitPalette palette = readEightBitPalette(palettes);
    checkTiles(map, tiles, held, tiles.bytes.size() / eightBitTileBytes, true, options);
    const std::size_t tileCount = tiles.bytes.size() / eightBitTileBytes;
    ConvertedBackground out;
    std::vector<std::uint8_t> merged;
    BackgroundFile source = tiles;
    if (options.backdropTransparent || options.reduceColours) {
        merged.assign(tiles.bytes.begin(), tiles.bytes.end());
        source.bytes = merged;
    }
    if (options.backdropTransparent)
        for (std::uint8_t& pixel : merged)
            if (palette.colour[pixel] == palette.colour[0])
                pixel = 0;
    PalettePacking fitted;
    if (options.reduceColours) {
        ColourReduction reduced = reduceTileColours(map, merged, tileCount, palette, room);
        out.colourChange = reduced.change;
        fitted = std::move(reduced.palettes);
    }
    const std::vector<TileColours> tileColours = readTileColours(map, source, tileCount, palette, room);
    // The artist's banks where they fit and the packing finds no fewer palettes than the file
    // then holds, or with keepBanks wherever they fit; else the packing's.
    const PackedTiles packed = packTiles(tileColours, room, fitted);
    std::optional<PaletteChoice> choice = chooseByBank(
        tileColours, palette, room, options.keepBanks ? paletteNumbers : packed.palettes.size(), options.dedupe);
    if (!choice)
        choice = chooseByPacking(map, source, tileColours, packed, palette, room, options.dedupe, sourceTile);
    const std::vector<TileIndices> indices = eightBitTiles(source, tileColours, *choice);
    for (MapCell& cell : map.cells)
        cell.palette = choice->paletteOfTile[cell.tile];
    if (options.dedupe) {
        writeMergedTiles(out, map.cells, indices, tiles, options, room);
    } else {
        out.map = writeMap(map.cells, options);
        out.tiles = writeTiles(indices, room.layout);
    }
    out.palettes = writeEightBitPalettes(*choice, palette);
    return out;
}

// Merged, a 4-bit background is converted as the 8-bit one it shows: each tile in each palette
// the cells give it is an 8-bit tile of that bank's indices, so that colours equal after the cut
// to 12 bits, and one picture drawn from different banks, take one tile and the palettes packed.
ConvertedBackground convertFourBitShown(ReadMap& map, const BackgroundFile& tiles, const BackgroundFile& palettes,
                                        const BackgroundOptions& options, const OutputRoom& room)
{
    std::map<std::pair<std::uint16_t, std::uint8_t>, std::uint16_t> shown;
    std::vector<std::uint8_t> eightBit;
    std::vector<std::uint16_t> sourceTile; // of each 8-bit tile, for messages
    for (MapCell& cell : map.cells) {
        const auto [at, added] =
            shown.try_emplace({cell.tile, cell.palette}, static_cast<std::uint16_t>(shown.size()));
        if (added) {
            sourceTile.push_back(cell.tile);
            for (const auto& row : fourBitTile(tiles.bytes, cell.tile))
                for (const std::uint8_t index : row)
                    eightBit.push_back(index == 0 ? 0
                                                  : static_cast<std::uint8_t>(cell.palette * coloursPerPalette + index));
        }
        cell.tile = at->second;
    }
    // Colours the file does not hold are black, as renumbered banks write them.
    std::vector<std::uint8_t> colours(eightBitColours * bytesPerWord, 0);
    std::copy_n(palettes.bytes.begin(), std::min(colours.size(), palettes.bytes.size()), colours.begin());
    // A 4-bit tile fits a palette as it is, and the merge palette by palette stays exact: the
    // colours are not changed to take this one.
    BackgroundOptions exact = options;
    exact.reduceColours = false;
    return convertEightBit(map, BackgroundFile{tiles.name, eightBit, 0}, BackgroundFile{palettes.name, colours, 0},
                           exact, room, sourceTile);
}

} // namespace

ConvertedBackground convertBackground(const BackgroundFile& map, const BackgroundFile& tiles,
                                      const BackgroundFile& palettes, const BackgroundOptions& options)
{
    try {
        if (options.tileBase >= tileNumbers || options.paletteBase >= paletteNumbers)
            throw Refusal("the tile base is 0-1023 and the palette base 0-15");
        const std::size_t room = paletteNumbers - options.paletteBase;
        const OutputRoom output{coloursPerPalette, options.palettes == 0 ? room : options.palettes, options.tiles};
        if (output.palettes > room)
            throw Refusal("at palette base " + std::to_string(options.paletteBase) + " at most " +
                          plural(room, "palette") + " fit, not " + std::to_string(output.palettes));
        ReadMap read = readMap(map, options);
        if (options.affine || options.bits == 8)
            return convertEightBit(read, tiles, palettes, options, output);
        if (sizeOf(palettes) % bytesPerWord != 0)
            throw Refusal(palettes.name + ": " + plural(sizeOf(palettes), "byte") +
                          " is not a whole number of 2-byte colours");
        return convertFourBit(read, tiles, palettes, options, output);
    } catch (const Refusal& refusal) {
        ConvertedBackground refused;
        refused.error = refusal.what();
        return refused;
    }
}

} // namespace tileport
