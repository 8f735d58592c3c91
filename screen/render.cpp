#include "screen/render.hpp"

#include "error/toolError.hpp"

#include <algorithm>
#include <array>

namespace tileport {

namespace {

// The tile's pixels flipped as the cell says, each drawn in the colour its index names; one loop
// for each way of storing tiles, so that the format is asked once a cell, not once a pixel.
template <typename PixelAt, typename ColourOf>
void drawTile(const MapCell& cell, std::size_t column, std::size_t row, Picture& picture, PixelAt pixelAt,
              ColourOf colourOf)
{
    for (int y = 0; y < tileSide; ++y) {
        std::uint8_t* out = picture.rgb.data() +
                            3 * ((row * tileSide + static_cast<std::size_t>(y)) * picture.width + column * tileSide);
        for (int x = 0; x < tileSide; ++x) {
            const ColourChannels colour = colourOf(pixelAt(cell.flipHorizontal ? tileSide - 1 - x : x,
                                                           static_cast<std::size_t>(cell.flipVertical ? tileSide - 1 - y : y)));
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }
}

} // namespace

void drawCell(const GroupFiles& files, const GroupFormat& format, IndexZero indexZero, const MapCell& cell,
              std::size_t column, std::size_t row, Picture& picture)
{
    const std::uint8_t* tile = files.tiles.bytes.data() + cell.tile * tileBytesOf(format);
    // An 8-bit tile's pixels name colours of the one palette, colour 0 the backdrop itself.
    if (format.eightBit) {
        drawTile(
            cell, column, row, picture,
            [tile](int x, std::size_t y) { return eightBitTilePixel(tile + eightBitTileRowBytes * y, x); },
            [&](std::uint8_t index) { return screenColourAt(files, format, 0, index); });
        return;
    }
    std::array<ColourChannels, coloursPerPalette> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = screenColourAt(files, format, cell.palette, i);
    if (indexZero == IndexZero::backdrop)
        colours[0] = screenColourAt(files, format, 0, 0);
    const auto colourOf = [&colours](std::uint8_t index) { return colours[index]; };
    if (format.planar)
        drawTile(
            cell, column, row, picture,
            [tile](int x, std::size_t y) { return planarTilePixel(tile + tileRowBytes * y, x); }, colourOf);
    else if (format.layout == Layout::gba)
        drawTile(
            cell, column, row, picture, [tile](int x, std::size_t y) { return gbaTilePixel(tile + tileRowBytes * y, x); },
            colourOf);
    else
        drawTile(
            cell, column, row, picture, [tile](int x, std::size_t y) { return wscTilePixel(tile + tileRowBytes * y, x); },
            colourOf);
}

namespace {

std::string tilesHeld(const LoadedFile& tiles, std::uintmax_t count, std::size_t base)
{
    const std::string held = std::to_string(count) + " tile" + (count == 1 ? "" : "s");
    return tiles.name + " holds " + held + (base == 0 ? "" : " from tile " + std::to_string(base));
}

std::string palettesHeld(const LoadedFile& palettes, std::uintmax_t count, std::size_t base)
{
    const std::string held = std::to_string(count) + " palette" + (count == 1 ? "" : "s");
    return palettes.name + " holds " + held + (base == 0 ? "" : " from palette " + std::to_string(base));
}

// An 8-bit tile's colours are checked against the palette file's colours, not whole palettes.
void checkEightBitColours(const GroupFiles& files, const MapCell& cell, const std::string& where)
{
    const std::uintmax_t colours = files.palettes.size / bytesPerWord;
    const std::uint8_t* tile = files.tiles.bytes.data() + cell.tile * eightBitTileBytes;
    const std::uint8_t largest = *std::max_element(tile, tile + eightBitTileBytes);
    if (largest >= colours)
        throw ToolError(files.map.name + ": " + where + " uses tile " + std::to_string(cell.tile) + ", of colour " +
                        std::to_string(largest) + ", but " + files.palettes.name + " holds " +
                        std::to_string(colours) + " colour" + (colours == 1 ? "" : "s"));
}

} // namespace

MapCell namedScreenCell(const GroupFiles& files, const GroupFormat& format, std::size_t index, const MapShape& shape)
{
    return formatMapEntry(format, files.map.bytes.data(), entryOfCell(shape, index));
}

MapCell readScreenCell(const GroupFiles& files, const GroupFormat& format, std::size_t index, const MapShape& shape)
{
    MapCell cell = namedScreenCell(files, format, index, shape);
    const std::uintmax_t tiles = files.tiles.size / tileBytesOf(format);
    if (cell.tile < format.tileBase)
        throw ToolError(files.map.name + ": " + cellName(shape, index) + " uses tile " + std::to_string(cell.tile) +
                        ", below the tile base of " + std::to_string(format.tileBase));
    if (cell.tile - format.tileBase >= tiles)
        throw ToolError(files.map.name + ": " + cellName(shape, index) + " uses tile " + std::to_string(cell.tile) +
                        ", but " + tilesHeld(files.tiles, tiles, format.tileBase));
    cell.tile = static_cast<std::uint16_t>(cell.tile - format.tileBase);
    if (format.eightBit) {
        checkEightBitColours(files, cell, cellName(shape, index));
        return cell;
    }
    const std::uintmax_t palettes = palettesBegun(files.palettes.size);
    if (cell.palette < format.paletteBase)
        throw ToolError(files.map.name + ": " + cellName(shape, index) + " uses palette " +
                        std::to_string(cell.palette) + ", below the palette base of " +
                        std::to_string(format.paletteBase));
    if (cell.palette - format.paletteBase >= palettes)
        throw ToolError(files.map.name + ": " + cellName(shape, index) + " uses palette " +
                        std::to_string(cell.palette) + ", but " +
                        palettesHeld(files.palettes, palettes, format.paletteBase));
    cell.palette = static_cast<std::uint8_t>(cell.palette - format.paletteBase);
    return cell;
}

std::uint8_t tilePixelAt(const GroupFiles& files, const GroupFormat& format, std::size_t tile, int x, int y)
{
    return formatTilePixel(format, files.tiles.bytes.data() + tile * tileBytesOf(format), x, y);
}

ColourChannels screenColourAt(const GroupFiles& files, const GroupFormat& format, std::size_t palette,
                              std::size_t colour)
{
    const std::size_t index = palette * coloursPerPalette + colour;
    if ((index + 1) * bytesPerWord > files.palettes.bytes.size())
        return {};
    return widenColour(format.layout, readWord(files.palettes.bytes.data(), index));
}

void checkCells(const GroupFiles& files, const GroupFormat& format, const MapShape& shape)
{
    const std::size_t cells = files.map.bytes.size() / mapEntryBytesOf(format);
    for (std::size_t index = 0; index < cells; ++index)
        static_cast<void>(readScreenCell(files, format, index, shape));
}

std::size_t drawableCells(const GroupFiles& files, const GroupFormat& format, const MapShape& shape)
{
    checkMapShape(files, shape, mapEntryBytesOf(format));
    const std::uintmax_t entries = files.map.size / mapEntryBytesOf(format);
    if (entries > largestPicturePixels / (tileSide * tileSide))
        throw ToolError(files.map.name + " holds " + std::to_string(entries) + " entries, too many to draw");
    return static_cast<std::size_t>(entries); // all of them read
}

Picture drawScreen(const GroupFiles& files, const GroupFormat& format, const MapShape& shape, IndexZero indexZero)
{
    const std::size_t cells = drawableCells(files, format, shape);
    const std::size_t widthCells = shape.widthCells;
    Picture picture;
    picture.width = widthCells * tileSide;
    picture.height = cells / widthCells * tileSide;
    picture.rgb.resize(picture.width * picture.height * 3);
    for (std::size_t index = 0; index < cells; ++index)
        drawCell(files, format, indexZero, readScreenCell(files, format, index, shape), index % widthCells,
                 index / widthCells, picture);
    return picture;
}

Picture enlarge(Picture picture, unsigned scale)
{
    if (scale == 1)
        return picture;
    Picture large;
    large.width = picture.width * scale;
    large.height = picture.height * scale;
    if (large.width * large.height > largestPicturePixels)
        throw ToolError("the picture would be " + std::to_string(large.width) + " x " + std::to_string(large.height) +
                        " pixels, too large; use a smaller --scale");
    large.rgb.resize(large.width * large.height * 3);
    for (std::size_t y = 0; y < large.height; ++y)
        for (std::size_t x = 0; x < large.width; ++x) {
            const auto from = picture.rgb.begin() + static_cast<std::ptrdiff_t>(3 * ((y / scale) * picture.width + x / scale));
            std::copy(from, from + 3, large.rgb.begin() + static_cast<std::ptrdiff_t>(3 * (y * large.width + x)));
        }
    return large;
}

} // namespace tileport
