#pragma once

#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"
#include "sources/mapShape.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tileport {

// 8-bit red, green, blue for each pixel, row by row.
struct Picture {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// The map entry of cell index of the screen, with the tile and palette numbers as it names them.
[[nodiscard]] MapCell namedScreenCell(const GroupFiles& files, const GroupFormat& format, std::size_t index,
                                      const MapShape& shape);

// The map entry of cell index of the screen, its tile and palette counted from the start of
// their files (less the bases). A ToolError when its tile or palette is not in its file, or
// an 8-bit tile's colour beyond the palette file.
[[nodiscard]] MapCell readScreenCell(const GroupFiles& files, const GroupFormat& format, std::size_t index,
                                     const MapShape& shape);

// Colour index of pixel x, y of a tile the files hold, before any flip.
[[nodiscard]] std::uint8_t tilePixelAt(const GroupFiles& files, const GroupFormat& format, std::size_t tile, int x,
                                       int y);

// Colour number colour of a palette the files hold, widened to 8-bit channels; an 8-bit
// group's one palette is palette 0, of up to 256 colours.
[[nodiscard]] ColourChannels screenColourAt(const GroupFiles& files, const GroupFormat& format, std::size_t palette,
                                            std::size_t colour);

// A ToolError, as drawScreen gives it, for the first cell of the screen whose tile or palette
// is beyond its file.
void checkCells(const GroupFiles& files, const GroupFormat& format, const MapShape& shape);

// What colour index 0 shows: the cell's own palette's colour 0, or the backdrop the display
// shows through it, colour 0 of palette 0.
enum class IndexZero { cellPalette, backdrop };

// The number of cells of a map that can be drawn in that shape: a ToolError, as drawScreen
// gives it, when its shape is wrong or it holds more entries than a picture can draw.
[[nodiscard]] std::size_t drawableCells(const GroupFiles& files, const GroupFormat& format, const MapShape& shape);

// Draws cell at column, row of picture, as drawScreen draws it.
void drawCell(const GroupFiles& files, const GroupFormat& format, IndexZero indexZero, const MapCell& cell, std::size_t column,
              std::size_t row, Picture& picture);

// Draws every map cell's tile, flipped and coloured as the cell says, where the shape puts it
// on the screen. A ToolError says which cell asks for what the files do not hold.
[[nodiscard]] Picture drawScreen(const GroupFiles& files, const GroupFormat& format, const MapShape& shape,
                                 IndexZero indexZero = IndexZero::cellPalette);

// Every pixel as scale x scale pixels; at scale 1 the picture itself, not a copy of it. A
// ToolError when the result would be too large.
[[nodiscard]] Picture enlarge(Picture picture, unsigned scale);

} // namespace tileport
