#pragma once

#include "tests/support/scratchFolder.hpp"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace tileport {

// A group in the WonderSwan Color layouts, to show on the console.
struct RomGroup {
    std::size_t width = 0;
    std::size_t height = 0;
    Bytes map;
    Bytes tiles;
    Bytes palettes;

    void writeTo(const ScratchFolder& folder, const std::string& name) const
    {
        folder.write(name + ".map", map);
        folder.write(name + ".raw", tiles);
        folder.write(name + ".pal", palettes);
    }
};

// width x height cells of random pixels and colours; cell i shows tile (i * 37 + i / 1024)
// modulo the tiles held (from both banks once there are more than 512), flips i % 4 and
// palette i % 16 of those held, so that every flip and palette is on any screen of it.
inline RomGroup randomRomGroup(std::size_t width, std::size_t height, std::size_t tiles = 1024,
                               std::size_t palettes = 16, std::uint32_t seed = 1)
{
    std::mt19937 random(seed);
    RomGroup group{width, height, {}, Bytes(tiles * 32), Bytes(palettes * 32)};
    for (auto& byte : group.tiles)
        byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 0; i < palettes * 16; ++i) {
        const auto colour = static_cast<std::uint16_t>(random() & 0x0FFF);
        group.palettes[2 * i] = static_cast<std::uint8_t>(colour & 0xFF);
        group.palettes[2 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
    }
    group.map.resize(width * height * 2);
    for (std::size_t i = 0; i < width * height; ++i) {
        const std::size_t tile = (i * 37 + i / 1024) % tiles;
        const auto entry = static_cast<std::uint16_t>((tile & 0x1FF) | ((tile & 0x200) << 4) |
                                                      ((i % 16 % palettes) << 9) | ((i % 4) << 14));
        group.map[2 * i] = static_cast<std::uint8_t>(entry & 0xFF);
        group.map[2 * i + 1] = static_cast<std::uint8_t>(entry >> 8);
    }
    return group;
}

// The same screen with its map stored as the Game Boy Advance stores one larger than 32 x 32
// cells: 32 x 32-cell blocks of 2048 bytes, width / 32 to a row, each block row by row.
inline RomGroup inScreenBlocks(const RomGroup& group)
{
    RomGroup blocks = group;
    for (std::size_t row = 0; row < group.height; ++row)
        for (std::size_t column = 0; column < group.width; ++column) {
            const std::size_t block = row / 32 * (group.width / 32) + column / 32;
            const std::size_t at = block * 1024 + row % 32 * 32 + column % 32;
            const std::size_t from = row * group.width + column;
            blocks.map[2 * at] = group.map[2 * from];
            blocks.map[2 * at + 1] = group.map[2 * from + 1];
        }
    return blocks;
}

} // namespace tileport
