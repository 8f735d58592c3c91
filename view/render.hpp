#pragma once

#include "view/groupFiles.hpp"
#include "view/options.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// 8-bit red, green, blue for each pixel, row by row.
struct Picture {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// Draws every map cell's tile, flipped and coloured as the cell says, widthCells cells to a
// row. A ViewError says which cell asks for what the files do not hold.
[[nodiscard]] Picture drawScreen(const GroupFiles& files, Layout layout, std::size_t widthCells);

// Every pixel as scale x scale pixels. A ViewError when the result would be too large.
[[nodiscard]] Picture enlarge(const Picture& picture, unsigned scale);
