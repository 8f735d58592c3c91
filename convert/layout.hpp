#pragma once

#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"

#include <cstdint>

namespace tileport {

// The two layouts a group's files may be in, and the field readers each one takes.
enum class Layout { gba, wsc };

constexpr MapCell readMapEntry(Layout layout, std::uint16_t entry)
{
    return layout == Layout::gba ? readGbaMapEntry(entry) : readWscMapEntry(entry);
}

constexpr std::uint8_t readTilePixel(Layout layout, const std::uint8_t* row, int x)
{
    return layout == Layout::gba ? gbaTilePixel(row, x) : wscTilePixel(row, x);
}

constexpr ColourChannels readColour(Layout layout, std::uint16_t colour)
{
    return layout == Layout::gba ? readGbaColour(colour) : readWscColour(colour);
}

// The colour's channels as 8 bits each, as a screen shows them.
constexpr ColourChannels widenColour(Layout layout, std::uint16_t colour)
{
    const ColourChannels c = readColour(layout, colour);
    const auto widen = layout == Layout::gba ? widenFiveBits : widenFourBits;
    return {widen(c.red), widen(c.green), widen(c.blue)};
}

} // namespace tileport
