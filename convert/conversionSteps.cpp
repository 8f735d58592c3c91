#include "convert/conversionSteps.hpp"

#include "convert/littleEndian.hpp"

#include <algorithm>

namespace tileport {

std::string plural(std::uintmax_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::uintmax_t sizeOf(const BackgroundFile& file)
{
    return std::max<std::uintmax_t>(file.size, file.bytes.size());
}

void appendColour(std::vector<std::uint8_t>& out, std::uint16_t colour)
{
    out.push_back(static_cast<std::uint8_t>(colour & 0xFF));
    out.push_back(static_cast<std::uint8_t>(colour >> 8));
}

EightBitPalette readEightBitPalette(const BackgroundFile& palettes)
{
    const std::uintmax_t count = sizeOf(palettes) / bytesPerWord;
    if (sizeOf(palettes) % bytesPerWord != 0)
        throw ConversionRefusal(palettes.name + ": " + plural(sizeOf(palettes), "byte") +
                                " is not a whole number of 2-byte colours");
    if (count > eightBitColours)
        throw ConversionRefusal(palettes.name + " holds " + std::to_string(count) +
                                " colours, more than the 256 of an 8-bit palette");
    EightBitPalette palette;
    for (std::size_t i = 0; i < count; ++i)
        palette.colour[i] = convertPaletteColour(readWord(palettes.bytes.data(), i));
    // Numbered in the order of the indices, so that a palette's slots keep the artist's order.
    for (std::size_t i = 1; i < eightBitColours; ++i) {
        const auto known = std::find(palette.colourOfNumber.begin(), palette.colourOfNumber.end(), palette.colour[i]);
        palette.number[i] = static_cast<std::size_t>(known - palette.colourOfNumber.begin());
        if (known == palette.colourOfNumber.end())
            palette.colourOfNumber.push_back(palette.colour[i]);
    }
    return palette;
}

std::vector<PackedPalette> packedPalettes(const PalettePacking& packing, const EightBitPalette& palette)
{
    std::vector<PackedPalette> out;
    for (const ColourSet& colours : packing) {
        PackedPalette& packed = out.emplace_back();
        std::size_t slot = 0;
        for (std::size_t n = 0; n < palette.colourOfNumber.size(); ++n)
            if (colours.test(n))
                packed.colours[slot++] = palette.colourOfNumber[n];
        for (std::size_t i = 1; i < eightBitColours; ++i) {
            const std::size_t n = palette.number[i];
            if (colours.test(n))
                packed.slotOfIndex[i] =
                    static_cast<std::uint8_t>((colours & ((ColourSet{}.set() >> (256 - n)))).count() + 1);
        }
    }
    return out;
}

std::size_t homeOf(const PalettePacking& packing, const ColourSet& colours)
{
    const auto home =
        std::find_if(packing.begin(), packing.end(), [&](const ColourSet& p) { return (colours & ~p).none(); });
    return static_cast<std::size_t>(home - packing.begin());
}

} // namespace tileport
