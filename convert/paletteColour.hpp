#pragma once

#include "convert/littleEndian.hpp"

#include <cstddef>
#include <cstdint>

namespace tileport {

// A palette is 16 colours of one word each, in either layout.
inline constexpr std::size_t coloursPerPalette = 16;
inline constexpr std::size_t paletteBytes = coloursPerPalette * bytesPerWord;

// The palettes a palette file holds: a palette begun is one, its colours past the file's end
// black, as a ROM image made by tileview holds them.
constexpr std::uintmax_t palettesBegun(std::uintmax_t fileBytes)
{
    return (fileBytes + paletteBytes - 1) / paletteBytes;
}

// A colour's channels as stored: five bits each on the Game Boy Advance, four on the
// WonderSwan Color.
struct ColourChannels {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const ColourChannels&, const ColourChannels&) = default;
};

// BGR555: red 0-4, green 5-9, blue 10-14; bit 15 unused.
constexpr ColourChannels readGbaColour(std::uint16_t colour)
{
    return {static_cast<std::uint8_t>(colour & 0x1F), static_cast<std::uint8_t>((colour >> 5) & 0x1F),
            static_cast<std::uint8_t>((colour >> 10) & 0x1F)};
}

// RGB444: blue 0-3, green 4-7, red 8-11; bits 12-15 zero.
constexpr ColourChannels readWscColour(std::uint16_t colour)
{
    return {static_cast<std::uint8_t>((colour >> 8) & 0x0F), static_cast<std::uint8_t>((colour >> 4) & 0x0F),
            static_cast<std::uint8_t>(colour & 0x0F)};
}

// Game Boy Advance colour -> WonderSwan Color colour. Each channel keeps its top four bits
// (the lowest is dropped, no rounding); bit 15 is ignored. Whole-word masks, so that loops
// over a buffer vectorize well.
constexpr std::uint16_t convertPaletteColour(std::uint16_t colour)
{
    constexpr std::uint16_t redHigh = 0b0000'0000'0001'1110;   // bits 1-4 -> 8-11
    constexpr std::uint16_t greenHigh = 0b0000'0011'1100'0000; // bits 6-9 -> 4-7
    constexpr std::uint16_t blueHigh = 0b0111'1000'0000'0000;  // bits 11-14 -> 0-3
    return static_cast<std::uint16_t>(((colour & redHigh) << 7) | ((colour & greenHigh) >> 2) |
                                      ((colour & blueHigh) >> 11));
}

// Channels widened to 8 bits by repeating their top bits, so that full scale stays full scale.
constexpr std::uint8_t widenFiveBits(std::uint8_t channel)
{
    return static_cast<std::uint8_t>((channel << 3) | (channel >> 2));
}

constexpr std::uint8_t widenFourBits(std::uint8_t channel)
{
    return static_cast<std::uint8_t>(channel * 17);
}

// An 8-bit channel cut to the four bits the WonderSwan Color keeps. A widened Game Boy
// Advance channel and the widened channel it converts to give the same four bits, so two
// screens that agree here show the same colours once converted.
constexpr std::uint8_t reduceToWscBits(std::uint8_t wide)
{
    return static_cast<std::uint8_t>(wide >> 4);
}

} // namespace tileport
