#include "outputs/romImage.hpp"

#include "convert/background.hpp"
#include "convert/bufferConversions.hpp"
#include "convert/littleEndian.hpp"
#include "screen/render.hpp"
#include "outputs/romLayout.hpp"
#include "outputs/showMapProgram.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace tileport {

namespace {

constexpr std::size_t screenColumns = 28;
constexpr std::size_t screenRows = 18;
constexpr std::size_t planeCells = 32;

static_assert(sizeof(showMapProgram) <= programSlot - footerBytes);
// loadGroup reads at least this much of each file.
static_assert(largestRomMap * bytesPerWord <= usableMapBytes && tileArea <= usableTileBytes &&
              paletteArea <= usablePaletteBytes);
static_assert(largestRomMap * bytesPerWord ==
              largestImage - programSlot - (windowStart - (windowEnd - largestImage)) - tileArea - paletteArea);

// Parameter block at the program's start, word by word (outputs/showMap.asm).
enum Parameter : std::size_t {
    tilesSegment,
    paletteSegment,
    mapLow,
    mapHigh,
    mapWidth,
    lastX,
    lastY,
    shownWidth,
    shownHeight,
    blankEntry,
    displayMode,
    backdropColour,
};

std::size_t imageSizeFor(std::size_t mapBytes)
{
    for (std::size_t size = smallestImage; size <= largestImage; size *= 2)
        if (dataStart(size) + tileArea + paletteArea + mapBytes <= size - programSlot)
            return size;
    throw ToolError("no image size fits"); // unreachable: the map's size was checked
}

std::uint16_t wscEntryOfTile(std::size_t tile)
{
    return static_cast<std::uint16_t>((tile & 0x01FF) | ((tile & 0x0200) << 4));
}

bool isBlank(const std::vector<unsigned char>& tiles, std::size_t tile)
{
    const auto first = tiles.begin() + static_cast<std::ptrdiff_t>(tile * tileBytes);
    return std::all_of(first, first + tileBytes, [](unsigned char byte) { return byte == 0; });
}

// The tiles of the file the image holds, from the tile base on.
std::size_t heldTiles(const GroupFiles& files, std::size_t tileBase)
{
    return std::min(files.tiles.bytes.size() / tileBytes, romTiles - tileBase);
}

// A tile every pixel of which is colour 0, for the cells beyond a map smaller than the screen:
// a slot the file does not fill, one of the file's, or a slot no cell uses, which is then
// cleared in the image's copy; never one of the reserved tiles, which sprites show.
std::optional<std::size_t> blankTile(const GroupFiles& files, std::vector<unsigned char>& tiles, std::size_t cells,
                                     std::size_t tileBase, const TileRange& reserved)
{
    const auto free = [&reserved](std::size_t tile) { return tile < reserved.first || tile >= reserved.end(); };
    const std::size_t held = heldTiles(files, tileBase);
    if (tileBase + held < romTiles)
        return romTiles - 1; // never filled from the file, and past the sprites' tiles
    if (tileBase > 0 && free(tileBase - 1))
        return tileBase - 1;
    std::array<bool, romTiles> used{};
    for (std::size_t index = 0; index < cells; ++index)
        used[readWscMapEntry(readWord(files.map.bytes.data(), index)).tile] = true;
    for (std::size_t tile = 0; tile < romTiles; ++tile)
        if (free(tile) && isBlank(tiles, tile))
            return tile;
    for (std::size_t tile = 0; tile < romTiles; ++tile)
        if (free(tile) && !used[tile]) {
            std::fill_n(tiles.begin() + static_cast<std::ptrdiff_t>(tile * tileBytes), tileBytes, 0);
            return tile;
        }
    return std::nullopt;
}

void checkRomShape(const GroupFiles& files, std::uintmax_t cells, std::size_t widthCells)
{
    if (cells > largestRomMap)
        throw ToolError(files.map.name + " holds " + std::to_string(cells) +
                        " entries, more than the " + std::to_string(largestRomMap) + " a ROM image holds");
    const std::uintmax_t rows = cells / widthCells;
    if (widthCells > largestRomSide || rows > largestRomSide)
        throw ToolError(files.map.name + " is " + std::to_string(widthCells) + " x " + std::to_string(rows) +
                        " cells; a ROM image shows at most " + std::to_string(largestRomSide) + " cells a side");
}

// 8-bit tiles, and an affine map, converted in this copy as tileconv converts them: 4-bit
// packed tiles, palettes packed from the tiles' colours, 16-bit entries in the map's order.
void convertEightBitGroup(GroupFiles& files, const GroupFormat& format, const MapShape& shape)
{
    BackgroundOptions options;
    options.bits = 8;
    options.affine = format.affine;
    options.shape = shape;
    options.widthGiven = true;
    ConvertedBackground converted =
        convertBackground({files.map.name, files.map.bytes}, {files.tiles.name, files.tiles.bytes},
                          {files.palettes.name, files.palettes.bytes}, options);
    if (!converted.ok())
        throw ToolError(converted.error);
    files.map = LoadedFile(files.map.name, std::move(converted.map));
    files.tiles = LoadedFile(files.tiles.name, std::move(converted.tiles));
    files.palettes = LoadedFile(files.palettes.name, std::move(converted.palettes));
}

} // namespace

ScreenGroup screenGroup(GroupFiles files, const GroupFormat& format, const MapShape& shape,
                        const TileRange& reserved)
{
    const std::size_t widthCells = shape.widthCells;
    checkMapShape(files, shape, mapEntryBytesOf(format));
    checkRomShape(files, files.map.size / mapEntryBytesOf(format), widthCells);
    checkCells(files, format, shape); // within the limits the whole map has been read
    if (format.eightBit) {
        convertEightBitGroup(files, format, shape);
    } else if (format.layout == Layout::gba) {
        convertMapBuffer(files.map.bytes);
        convertTileBuffer(files.tiles.bytes);
        convertPaletteBuffer(files.palettes.bytes);
    }
    // From here on the files are in the WonderSwan Color layouts.
    ScreenGroup group;
    group.format = format.layout == Layout::gba ? GroupFormat{Layout::wsc} : format;
    const std::size_t cells = files.map.bytes.size() / bytesPerWord;
    group.widthCells = widthCells;
    group.rows = cells / widthCells;
    group.shownWidth = std::min(widthCells, screenColumns);
    group.shownHeight = std::min(group.rows, screenRows);
    group.tilesName = files.tiles.name;
    group.palettesName = files.palettes.name;
    group.tilesHeld = {group.format.tileBase, heldTiles(files, group.format.tileBase)};
    group.palettesHeld = static_cast<std::size_t>(
        std::min<std::uintmax_t>(palettesBegun(files.palettes.bytes.size()), romPalettes - group.format.paletteBase));

    group.tiles.assign(tileArea, 0);
    std::copy_n(files.tiles.bytes.begin(), group.tilesHeld.count * tileBytes,
                group.tiles.begin() + static_cast<std::ptrdiff_t>(group.format.tileBase * tileBytes));
    if (group.shownWidth < screenColumns || group.shownHeight < screenRows) {
        const std::optional<std::size_t> tile = blankTile(files, group.tiles, cells, group.format.tileBase, reserved);
        if (!tile)
            throw ToolError(files.map.name + " uses all 1024 tiles and " + files.tiles.name +
                            " has none of colour 0 alone: a ROM image needs one to show the backdrop "
                            "beside a map smaller than the screen");
        group.blank = wscEntryOfTile(*tile);
    }
    group.palettes.assign(paletteArea, 0);
    std::copy_n(files.palettes.bytes.begin(), std::min(files.palettes.bytes.size(), group.palettesHeld * paletteBytes),
                group.palettes.begin() + static_cast<std::ptrdiff_t>(group.format.paletteBase * paletteBytes));
    // Row by row across the whole map, screen blocks or not.
    group.map.resize(cells * bytesPerWord);
    for (std::size_t index = 0; index < cells; ++index)
        std::copy_n(files.map.bytes.begin() + static_cast<std::ptrdiff_t>(entryOfCell(shape, index) * bytesPerWord),
                    bytesPerWord, group.map.begin() + static_cast<std::ptrdiff_t>(index * bytesPerWord));
    return group;
}

std::vector<unsigned char> screenPlane(const ScreenGroup& group)
{
    std::vector<unsigned char> plane(planeCells * planeCells * bytesPerWord);
    for (std::size_t row = 0; row < planeCells; ++row)
        for (std::size_t column = 0; column < planeCells; ++column) {
            const std::size_t at = (row * planeCells + column) * bytesPerWord;
            std::size_t entry = group.blank;
            if (row < group.shownHeight && column < group.shownWidth)
                entry = readWord(group.map.data(), row * group.widthCells + column);
            plane[at] = static_cast<unsigned char>(entry & 0xFF);
            plane[at + 1] = static_cast<unsigned char>(entry >> 8);
        }
    return plane;
}

std::vector<unsigned char> buildRomImage(GroupFiles files, const GroupFormat& format, const MapShape& shape)
{
    const ScreenGroup group = screenGroup(std::move(files), format, shape, {});
    const std::size_t size = imageSizeFor(group.map.size());
    std::vector<unsigned char> image(size, 0xFF);
    const std::size_t tileOffset = dataStart(size);
    const std::size_t paletteOffset = tileOffset + tileArea;
    const std::size_t mapOffset = paletteOffset + paletteArea;
    const auto at = [&image](std::size_t offset) { return image.begin() + static_cast<std::ptrdiff_t>(offset); };
    std::copy(group.tiles.begin(), group.tiles.end(), at(tileOffset));
    std::copy(group.palettes.begin(), group.palettes.end(), at(paletteOffset));
    std::copy(group.map.begin(), group.map.end(), at(mapOffset));

    const std::size_t programOffset = size - programSlot;
    std::copy(std::begin(showMapProgram), std::end(showMapProgram), at(programOffset));
    const std::size_t mapAddress = physicalAddress(size, mapOffset);
    const std::array<std::size_t, backdropColour + 1> parameters{
        physicalAddress(size, tileOffset) >> 4,
        physicalAddress(size, paletteOffset) >> 4,
        mapAddress & 0xFFFF,
        mapAddress >> 16,
        group.widthCells,
        group.widthCells - group.shownWidth,
        group.rows - group.shownHeight,
        group.shownWidth,
        group.shownHeight,
        group.blank,
        displayModeOf(group.format),
        group.format.paletteBase * coloursPerPalette,
    };
    for (std::size_t i = 0; i < parameters.size(); ++i)
        putImageWord(image, programOffset + i * bytesPerWord, parameters[i]);
    writeFooter(image);
    return image;
}

} // namespace tileport
