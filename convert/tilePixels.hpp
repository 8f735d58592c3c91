#pragma once

#include <cstddef>
#include <cstdint>

namespace tileport {

// A tile is 8 rows of 8 pixels, four bits a pixel, in either layout.
inline constexpr int tileSide = 8;
inline constexpr std::size_t tileRowBytes = 4;
inline constexpr std::size_t tileBytes = tileRowBytes * tileSide;

// Colour index of pixel x (0-7) of a tile row stored as four bytes, two pixels a byte.
// The Game Boy Advance keeps the left pixel of a byte in its low nibble.
constexpr std::uint8_t gbaTilePixel(const std::uint8_t* row, int x)
{
    const std::uint8_t pair = row[x / 2];
    return static_cast<std::uint8_t>(x % 2 == 0 ? pair & 0x0F : pair >> 4);
}

// The WonderSwan Color packed layout keeps it in the high nibble.
constexpr std::uint8_t wscTilePixel(const std::uint8_t* row, int x)
{
    const std::uint8_t pair = row[x / 2];
    return static_cast<std::uint8_t>(x % 2 == 0 ? pair >> 4 : pair & 0x0F);
}

// Game Boy Advance byte -> WonderSwan Color byte: the two pixels change nibbles.
constexpr std::uint8_t swapTilePixels(std::uint8_t pixels)
{
    return static_cast<std::uint8_t>((pixels << 4) | (pixels >> 4));
}

} // namespace tileport
