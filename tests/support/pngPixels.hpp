#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tileport {

struct PngPixels {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgb; // 3 bytes a pixel, row by row
};

// Decodes a PNG with libpng into 8-bit RGB; throws when it is not a readable PNG.
PngPixels readPng(const std::filesystem::path& path);

} // namespace tileport
