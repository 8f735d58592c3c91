#pragma once

#include "sources/mapShape.hpp"

#include <cstdint>
#include <string>

namespace tileport {

// When no width was given and the map is neither one 32 x 32-cell screen nor whole rows of 32
// cells within one, a "tileview: note: " line naming the widths the map's size allows, row by
// row and in screen blocks; else nothing.
[[nodiscard]] std::string widthNote(const MapShape& shape, const std::string& mapName, std::uintmax_t mapBytes);

} // namespace tileport
