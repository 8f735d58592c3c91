#include "view/render.hpp"

#include "view/viewError.hpp"

#include <array>

namespace tileport {

void drawCell(const GroupFiles& files, Layout layout, IndexZero indexZero, const MapCell& cell, std::size_t column,
              std::size_t row, Picture& picture)
{
    std::array<ColourChannels, coloursPerPalette> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = screenColourAt(files, layout, cell.palette, i);
    if (indexZero == IndexZero::backdrop)
        colours[0] = screenColourAt(files, layout, 0, 0);
    for (int y = 0; y < tileSide; ++y) {
        std::uint8_t* out = picture.rgb.data() +
                            3 * ((row * tileSide + static_cast<std::size_t>(y)) * picture.width + column * tileSide);
        for (int x = 0; x < tileSide; ++x) {
            const ColourChannels& colour = colours[tilePixelAt(files, layout, cell.tile,
                                                               cell.flipHorizontal ? tileSide - 1 - x : x,
                                                               cell.flipVertical ? tileSide - 1 - y : y)];
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }
}

MapCell readScreenCell(const GroupFiles& files, Layout layout, std::size_t index, const MapShape& shape)
{
    const MapCell cell = readMapEntry(layout, readWord(files.map.bytes.data(), entryOfCell(shape, index)));
    const std::uintmax_t tiles = files.tiles.size / tileBytes;
    if (cell.tile >= tiles)
        throw ViewError(files.map.name + ": " + cellName(shape, index) + " uses tile " +
                        std::to_string(cell.tile) + ", but " + files.tiles.name + " holds " + std::to_string(tiles) +
                        " tile" + (tiles == 1 ? "" : "s"));
    const std::uintmax_t palettes = files.palettes.size / paletteBytes;
    if (cell.palette >= palettes)
        throw ViewError(files.map.name + ": " + cellName(shape, index) + " uses palette " +
                        std::to_string(cell.palette) + ", but " + files.palettes.name + " holds " +
                        std::to_string(palettes) + " palette" + (palettes == 1 ? "" : "s"));
    return cell;
}

std::uint8_t tilePixelAt(const GroupFiles& files, Layout layout, std::size_t tile, int x, int y)
{
    return readTilePixel(layout, files.tiles.bytes.data() + tile * tileBytes + tileRowBytes * static_cast<std::size_t>(y),
                         x);
}

ColourChannels screenColourAt(const GroupFiles& files, Layout layout, std::size_t palette, std::size_t colour)
{
    return widenColour(layout, readWord(files.palettes.bytes.data(), palette * coloursPerPalette + colour));
}

void checkCells(const GroupFiles& files, Layout layout, const MapShape& shape)
{
    const std::size_t cells = files.map.bytes.size() / bytesPerWord;
    for (std::size_t index = 0; index < cells; ++index)
        static_cast<void>(readScreenCell(files, layout, index, shape));
}

std::size_t drawableCells(const GroupFiles& files, const MapShape& shape)
{
    checkMapShape(files, shape);
    const std::uintmax_t entries = files.map.size / bytesPerWord;
    if (entries > largestPicturePixels / (tileSide * tileSide))
        throw ViewError(files.map.name + " holds " + std::to_string(entries) + " entries, too many to draw");
    return static_cast<std::size_t>(entries); // all of them read
}

Picture drawScreen(const GroupFiles& files, Layout layout, const MapShape& shape, IndexZero indexZero)
{
    const std::size_t cells = drawableCells(files, shape);
    const std::size_t widthCells = shape.widthCells;
    Picture picture;
    picture.width = widthCells * tileSide;
    picture.height = cells / widthCells * tileSide;
    picture.rgb.resize(picture.width * picture.height * 3);
    for (std::size_t index = 0; index < cells; ++index)
        drawCell(files, layout, indexZero, readScreenCell(files, layout, index, shape), index % widthCells,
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
        throw ViewError("the picture would be " + std::to_string(large.width) + " x " + std::to_string(large.height) +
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
