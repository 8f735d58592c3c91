#include "view/render.hpp"

#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "view/viewError.hpp"

#include <array>

namespace {

constexpr std::size_t tileBytes = 32; // 8 rows of 8 pixels, 4 bits each
constexpr std::size_t paletteBytes = 32; // 16 colours of 2 bytes
constexpr std::size_t largestPicture = std::size_t{1} << 28; // pixels

using Rgb = std::array<std::uint8_t, 3>;

std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t index)
{
    return static_cast<std::uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

// Channels widened to 8 bits by repeating their top bits, so full scale stays full scale.
Rgb widen(std::uint16_t colour, Layout layout)
{
    if (layout == Layout::gba) {
        const ColourChannels c = readGbaColour(colour);
        const auto from5 = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
        return {from5(c.red), from5(c.green), from5(c.blue)};
    }
    const ColourChannels c = readWscColour(colour);
    return {static_cast<std::uint8_t>(c.red * 17), static_cast<std::uint8_t>(c.green * 17),
            static_cast<std::uint8_t>(c.blue * 17)};
}

std::string cellName(std::size_t index, std::size_t widthCells)
{
    return "cell " + std::to_string(index) + " (column " + std::to_string(index % widthCells) + ", row " +
           std::to_string(index / widthCells) + ")";
}

void checkShape(const GroupFiles& files, std::size_t widthCells)
{
    const std::size_t bytes = files.map.bytes.size();
    if (bytes % 2 != 0)
        throw ViewError(files.map.name + ": " + std::to_string(bytes) +
                        " bytes is not a whole number of 2-byte entries");
    if (bytes == 0)
        throw ViewError(files.map.name + " holds no map entries");
    if ((bytes / 2) % widthCells != 0)
        throw ViewError(files.map.name + " holds " + std::to_string(bytes / 2) +
                        " entries, not a multiple of the width of " + std::to_string(widthCells) + " cells");
}

MapCell readCell(const GroupFiles& files, Layout layout, std::size_t index, std::size_t widthCells)
{
    const std::uint16_t entry = wordAt(files.map.bytes, index);
    const MapCell cell = layout == Layout::gba ? readGbaMapEntry(entry) : readWscMapEntry(entry);
    const std::size_t tiles = files.tiles.bytes.size() / tileBytes;
    if (cell.tile >= tiles)
        throw ViewError(files.map.name + ": " + cellName(index, widthCells) + " uses tile " +
                        std::to_string(cell.tile) + ", but " + files.tiles.name + " holds " + std::to_string(tiles) +
                        " tile" + (tiles == 1 ? "" : "s"));
    const std::size_t palettes = files.palettes.bytes.size() / paletteBytes;
    if (cell.palette >= palettes)
        throw ViewError(files.map.name + ": " + cellName(index, widthCells) + " uses palette " +
                        std::to_string(cell.palette) + ", but " + files.palettes.name + " holds " +
                        std::to_string(palettes) + " palette" + (palettes == 1 ? "" : "s"));
    return cell;
}

void drawCell(const GroupFiles& files, Layout layout, const MapCell& cell, std::size_t column, std::size_t row,
              Picture& picture)
{
    std::array<Rgb, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = widen(wordAt(files.palettes.bytes, cell.palette * 16 + i), layout);
    const std::uint8_t* tile = files.tiles.bytes.data() + cell.tile * tileBytes;
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t* source = tile + 4 * (cell.flipVertical ? 7 - y : y);
        for (int x = 0; x < 8; ++x) {
            const int sourceX = cell.flipHorizontal ? 7 - x : x;
            const std::uint8_t index =
                layout == Layout::gba ? gbaTilePixel(source, sourceX) : wscTilePixel(source, sourceX);
            const std::size_t pixel = (row * 8 + static_cast<std::size_t>(y)) * picture.width + column * 8 +
                                      static_cast<std::size_t>(x);
            std::copy(colours[index].begin(), colours[index].end(), picture.rgb.begin() + static_cast<std::ptrdiff_t>(3 * pixel));
        }
    }
}

} // namespace

Picture drawScreen(const GroupFiles& files, Layout layout, std::size_t widthCells)
{
    checkShape(files, widthCells);
    const std::size_t cells = files.map.bytes.size() / 2;
    if (cells > largestPicture / 64)
        throw ViewError(files.map.name + " holds " + std::to_string(cells) + " entries, too many to draw");
    Picture picture;
    picture.width = widthCells * 8;
    picture.height = cells / widthCells * 8;
    picture.rgb.resize(picture.width * picture.height * 3);
    for (std::size_t index = 0; index < cells; ++index)
        drawCell(files, layout, readCell(files, layout, index, widthCells), index % widthCells, index / widthCells,
                 picture);
    return picture;
}

Picture enlarge(const Picture& picture, unsigned scale)
{
    if (scale == 1)
        return picture;
    Picture large;
    large.width = picture.width * scale;
    large.height = picture.height * scale;
    if (large.width * large.height > largestPicture)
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
