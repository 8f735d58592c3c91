#pragma once

#include <cstdint>

// Game Boy Advance BGR555 -> WonderSwan Color RGB444. Each channel drops its lowest
// bit without rounding; bit 15 of the input is unused and ignored.
constexpr std::uint16_t convertPaletteColour(std::uint16_t colour)
{
    const auto red = static_cast<std::uint8_t>(colour & 0b0000'0000'0001'1111);
    const auto green = static_cast<std::uint8_t>((colour & 0b0000'0011'1110'0000) >> 5);
    const auto blue = static_cast<std::uint8_t>((colour & 0b0111'1100'0000'0000) >> 10);
    return static_cast<std::uint16_t>(((red >> 1) << 8) | ((green >> 1) << 4) | (blue >> 1));
}
