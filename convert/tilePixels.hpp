#pragma once

#include <array>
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

// Planar 4-bit tiles (display mode 0xC0) keep a row as four bit planes, one byte each, plane 0
// first, the leftmost pixel in bit 7 of every plane.
constexpr std::uint8_t planarTilePixel(const std::uint8_t* row, int x)
{
    const int bit = 7 - x;
    return static_cast<std::uint8_t>(((row[0] >> bit) & 1) | (((row[1] >> bit) & 1) << 1) |
                                     (((row[2] >> bit) & 1) << 2) | (((row[3] >> bit) & 1) << 3));
}

// A row of eight colour indices (0-15), left to right, as planar bytes.
constexpr std::array<std::uint8_t, tileRowBytes> planarTileRow(const std::array<std::uint8_t, tileSide>& pixels)
{
    std::array<std::uint8_t, tileRowBytes> planes{};
    for (int x = 0; x < tileSide; ++x)
        for (std::size_t plane = 0; plane < tileRowBytes; ++plane)
            planes[plane] = static_cast<std::uint8_t>(planes[plane] |
                                                      (((pixels[static_cast<std::size_t>(x)] >> plane) & 1) << (7 - x)));
    return planes;
}

// 8-bit tiles (256 colours, the Game Boy Advance's other tile layout) hold one byte a pixel.
inline constexpr std::size_t eightBitTileRowBytes = 8;
inline constexpr std::size_t eightBitTileBytes = eightBitTileRowBytes * tileSide;

constexpr std::uint8_t eightBitTilePixel(const std::uint8_t* row, int x)
{
    return row[x];
}

} // namespace tileport
