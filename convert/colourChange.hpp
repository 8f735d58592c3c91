#pragma once

#include "convert/paletteColour.hpp"

#include <cstddef>
#include <string>

namespace tileport {

// What merging tiles' colours changed: the pixels of the tile file that show another colour, the
// tiles they lie in, and the farthest a pixel's colour moved, squared, in channels of 0-15.
struct ColourChange {
    std::size_t pixels = 0;
    std::size_t tiles = 0;
    unsigned largestSquaredDistance = 0;

    friend constexpr bool operator==(const ColourChange&, const ColourChange&) = default;
};

// The squared distance of two colours of four-bit channels.
constexpr unsigned squaredDistance(const ColourChannels& a, const ColourChannels& b)
{
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return static_cast<unsigned>(red * red + green * green + blue * blue);
}

// "P pixels of T tiles changed colour, by at most D in 12-bit colour", D to two places: the one
// wording tileconv and tileview give the figures in.
[[nodiscard]] std::string colourChangeText(const ColourChange& change);

} // namespace tileport
