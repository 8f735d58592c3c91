#pragma once

#include <span>

namespace tileport {

// Each converts a whole file's bytes in place, same size out as in.
void convertMapBuffer(std::span<unsigned char> bytes);
void convertTileBuffer(std::span<unsigned char> bytes);
void convertPaletteBuffer(std::span<unsigned char> bytes);

} // namespace tileport
