#include "convert/colourChange.hpp"

#include <cmath>

namespace tileport {

std::string colourChangeText(const ColourChange& change)
{
    const long hundredths = std::lround(std::sqrt(static_cast<double>(change.largestSquaredDistance)) * 100);
    const std::string places = std::to_string(hundredths % 100);
    return std::to_string(change.pixels) + (change.pixels == 1 ? " pixel" : " pixels") + " of " +
           std::to_string(change.tiles) + (change.tiles == 1 ? " tile" : " tiles") + " changed colour, by at most " +
           std::to_string(hundredths / 100) + "." + (places.size() == 1 ? "0" : "") + places + " in 12-bit colour";
}

} // namespace tileport
