#pragma once

#include <cstdint>

// Game Boy Advance text-background entry -> WonderSwan Color screen-map entry.
// Only moves bits, so every field keeps its value.
constexpr std::uint16_t convertMapEntry(std::uint16_t entry)
{
    constexpr std::uint16_t tileLow = 0b0000'0001'1111'1111;  // bits 0-8 stay
    constexpr std::uint16_t tileBank = 0b0000'0010'0000'0000; // bit 9 -> 13
    constexpr std::uint16_t flips = 0b0000'1100'0000'0000;    // bits 10-11 -> 14-15
    constexpr std::uint16_t palette = 0b1111'0000'0000'0000;  // bits 12-15 -> 9-12
    return static_cast<std::uint16_t>((entry & tileLow) | ((entry & tileBank) << 4) |
                                      ((entry & flips) << 4) | ((entry & palette) >> 3));
}
