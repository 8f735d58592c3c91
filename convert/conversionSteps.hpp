#pragma once

#include "convert/background.hpp"
#include "palettes/palettePacking.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tileIndices.hpp"
#include "convert/tilePixels.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tileport {

// The steps the conversions in memory share: backgrounds and sprite sheets.

inline constexpr std::size_t eightBitColours = 256;
inline constexpr std::size_t coloursBesideZero = coloursPerPalette - 1;

// A reason the input cannot be converted; each conversion catches it at its entry and returns
// its text as the result's error.
class ConversionRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] std::string plural(std::uintmax_t count, const std::string& noun);

// The file's size: that of all of it, when its bytes hold only its start.
[[nodiscard]] std::uintmax_t sizeOf(const BackgroundFile& file);

// A 12-bit colour, low byte first.
void appendColour(std::vector<std::uint8_t>& out, std::uint16_t colour);

// An 8-bit palette read for packing.
struct EightBitPalette {
    // The 12-bit colour of each index, and its dense number among the distinct ones (colour 0
    // of a palette aside).
    std::array<std::uint16_t, eightBitColours> colour{};
    std::array<std::size_t, eightBitColours> number{};
    std::vector<std::uint16_t> colourOfNumber;
};

// Refused (ConversionRefusal) when the file is not whole colours or holds more than 256.
[[nodiscard]] EightBitPalette readEightBitPalette(const BackgroundFile& palettes);

// One palette of a packing: its 15 colours after colour 0, and the slot (1-15) each 8-bit index
// of its colours takes there.
struct PackedPalette {
    std::array<std::uint16_t, coloursBesideZero> colours{};
    std::array<std::uint8_t, eightBitColours> slotOfIndex{};
};

[[nodiscard]] std::vector<PackedPalette> packedPalettes(const PalettePacking& packing, const EightBitPalette& palette);

// The first palette of the packing that holds every colour of the set.
[[nodiscard]] std::size_t homeOf(const PalettePacking& packing, const ColourSet& colours);

} // namespace tileport
