#pragma once

#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/scratchFolder.hpp"

namespace tileport {

// The bytes a file of this kind should hold after conversion, built from the element
// conversions alone rather than the tool's buffer loops; an odd last byte of a word file stays.
inline Bytes expectedConversion(const ConverterKind& kind, Bytes bytes)
{
    if (kind.flag == "-t") {
        for (std::uint8_t& pixels : bytes)
            pixels = swapTilePixels(pixels);
        return bytes;
    }
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto word = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        const std::uint16_t converted = kind.flag == "-m" ? convertMapEntry(word) : convertPaletteColour(word);
        bytes[at] = static_cast<std::uint8_t>(converted & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(converted >> 8);
    }
    return bytes;
}

} // namespace tileport
