#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tileport {

// The side of a screen block, as the Game Boy Advance stores a map larger than 32 x 32 cells.
inline constexpr std::size_t blockSide = 32;

// The widest map the tools read, given by --width or by an array source's header, so that the
// arithmetic on a width (a row of screen blocks, a picture's width in pixels) cannot overflow.
inline constexpr std::size_t largestWidth = std::size_t{1} << 16;

// How the map's entries lie on the screen: widthCells to a row, one row after another, or in
// 32 x 32-cell screen blocks of 2048 bytes, widthCells / 32 blocks to a row from the top-left.
struct MapShape {
    std::size_t widthCells = 32;
    bool screenBlocks = false;
    // Whether the width was asked for, rather than left at 32.
    bool widthGiven = false;
};

// The side of the console's square affine screen (16, 32, 64 or 128 cells) of cells cells, or 0
// when no square is that size.
[[nodiscard]] std::size_t affineSide(std::uintmax_t cells);

// Why the map file name, of bytes bytes, cannot be read as entries of entryBytes each laid out
// as shape: empty, not whole entries, not whole rows of screen blocks or of cells; nothing when
// it can.
[[nodiscard]] std::optional<std::string> mapShapeFault(const std::string& name, std::uintmax_t bytes,
                                                       std::size_t entryBytes, const MapShape& shape);

// The map entry that shows cell index of the screen, counted row by row.
[[nodiscard]] std::size_t entryOfCell(const MapShape& shape, std::size_t index);

// The screen cell that map entry entry shows: the inverse of entryOfCell.
[[nodiscard]] std::size_t cellOfEntry(const MapShape& shape, std::size_t entry);

// How messages name cell index of the screen: "cell K (column C, row R)", or with screen
// blocks, where K would not be the entry's place in the file, "the cell at column C, row R
// (map entry E)".
[[nodiscard]] std::string cellName(const MapShape& shape, std::size_t index);

// The same, short: "cell K", or "the cell at column C, row R".
[[nodiscard]] std::string shortCellName(const MapShape& shape, std::size_t index);

} // namespace tileport
