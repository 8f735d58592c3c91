#pragma once

#include <cstdint>

// The Game Boy Advance keeps the left pixel in the low nibble; the WonderSwan Color
// packed layout keeps it in the high one.
constexpr std::uint8_t swapTilePixels(std::uint8_t pixels)
{
    return static_cast<std::uint8_t>((pixels << 4) | (pixels >> 4));
}
