#pragma once

#include <cstdint>

// Game Boy Advance BGR555 -> WonderSwan Color RGB444. Each channel keeps its top four bits
// (the lowest is dropped, no rounding); bit 15 of the input is unused and ignored. Written
// as whole-word masks so that the loops over a buffer vectorize well.
constexpr std::uint16_t convertPaletteColour(std::uint16_t colour)
{
    constexpr std::uint16_t redHigh = 0b0000'0000'0001'1110;   // bits 1-4 -> 8-11
    constexpr std::uint16_t greenHigh = 0b0000'0011'1100'0000; // bits 6-9 -> 4-7
    constexpr std::uint16_t blueHigh = 0b0111'1000'0000'0000;  // bits 11-14 -> 0-3
    return static_cast<std::uint16_t>(((colour & redHigh) << 7) | ((colour & greenHigh) >> 2) |
                                      ((colour & blueHigh) >> 11));
}
