#pragma once

#include <cstdint>

namespace tileport {

// What a map entry says about its screen cell, whichever layout it is stored in.
struct MapCell {
    std::uint16_t tile = 0; // 0-1023
    bool flipHorizontal = false;
    bool flipVertical = false;
    std::uint8_t palette = 0; // 0-15

    friend constexpr bool operator==(const MapCell&, const MapCell&) = default;
};

// Game Boy Advance text background: tile 0-9, h-flip 10, v-flip 11, palette 12-15.
constexpr MapCell readGbaMapEntry(std::uint16_t entry)
{
    return {static_cast<std::uint16_t>(entry & 0x03FF), (entry & 0x0400) != 0, (entry & 0x0800) != 0,
            static_cast<std::uint8_t>(entry >> 12)};
}

// WonderSwan Color screen map: tile 0-8, palette 9-12, tile bank (tile bit 9) 13,
// h-flip 14, v-flip 15.
constexpr MapCell readWscMapEntry(std::uint16_t entry)
{
    return {static_cast<std::uint16_t>((entry & 0x01FF) | ((entry & 0x2000) >> 4)), (entry & 0x4000) != 0,
            (entry & 0x8000) != 0, static_cast<std::uint8_t>((entry >> 9) & 0x0F)};
}

// Game Boy Advance entry -> WonderSwan Color entry. Only moves bits, so every field keeps
// its value; one expression rather than read and rebuild, so buffer loops vectorize.
constexpr std::uint16_t convertMapEntry(std::uint16_t entry)
{
    constexpr std::uint16_t tileLow = 0b0000'0001'1111'1111;  // bits 0-8 stay
    constexpr std::uint16_t tileBank = 0b0000'0010'0000'0000; // bit 9 -> 13
    constexpr std::uint16_t flips = 0b0000'1100'0000'0000;    // bits 10-11 -> 14-15
    constexpr std::uint16_t palette = 0b1111'0000'0000'0000;  // bits 12-15 -> 9-12
    return static_cast<std::uint16_t>((entry & tileLow) | ((entry & tileBank) << 4) |
                                      ((entry & flips) << 4) | ((entry & palette) >> 3));
}

// The WonderSwan Color entry that says what cell says; its tile is 0-1023, its palette 0-15.
constexpr std::uint16_t writeWscMapEntry(const MapCell& cell)
{
    return static_cast<std::uint16_t>((cell.tile & 0x01FF) | ((cell.tile & 0x0200) << 4) | ((cell.palette & 0x0F) << 9) |
                                      (cell.flipHorizontal ? 0x4000 : 0) | (cell.flipVertical ? 0x8000 : 0));
}

// A Game Boy Advance affine map holds one byte a cell, a tile number: no flips, no palette.
constexpr MapCell readAffineMapEntry(std::uint8_t entry)
{
    return {entry, false, false, 0};
}

} // namespace tileport
