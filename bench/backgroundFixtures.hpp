#pragma once

// Backgrounds of the sizes real ones have, made from a fixed sequence: an 8-bit screen of 849
// tiles and 531 distinct colour sets whose colours lie across the banks, a 128 x 128-cell affine
// map, and a 4-bit group of 64 x 64 cells.

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace tileport {

struct BenchGroup {
    std::vector<std::uint8_t> map;
    std::vector<std::uint8_t> tiles;
    std::vector<std::uint8_t> palettes;
};

class Sequence {
public:
    std::uint32_t next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    std::uint32_t state_ = 12345;
};

inline std::vector<std::uint8_t> randomBytes(Sequence& sequence, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(sequence.next());
    return bytes;
}

// 255 distinct colours after colour 0; themes of 15 indices scattered over the banks, each tile
// some of one theme's colours, so that the sets fit in 16 palettes only when packed by theme.
inline BenchGroup eightBitScreen(std::size_t tiles = 849, std::size_t distinctSets = 531, bool affine = false)
{
    Sequence sequence;
    BenchGroup group;
    for (unsigned i = 0; i < 256; ++i) {
        const auto colour = static_cast<std::uint16_t>(i * 2 | (i * 7 % 16) << 6 | (i / 16) << 11);
        group.palettes.push_back(static_cast<std::uint8_t>(colour & 0xFF));
        group.palettes.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    std::vector<std::uint8_t> indices(240);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t j = indices.size(); j > 1; --j)
        std::swap(indices[j - 1], indices[sequence.next() % j]);
    // Each set known by its theme and which of the theme's colours it has.
    std::set<std::uint32_t> seen;
    std::vector<std::vector<std::uint8_t>> sets;
    while (sets.size() < distinctSets) {
        const std::uint32_t theme = sequence.next() % 16;
        std::uint32_t chosen = 0;
        std::vector<std::uint8_t> set;
        for (std::uint32_t c = 0; c < 15; ++c)
            if (sequence.next() % 3 == 0) {
                chosen |= 1u << c;
                set.push_back(indices[theme * 15 + c]);
            }
        if (chosen != 0 && seen.insert(theme << 16 | chosen).second)
            sets.push_back(set);
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        const auto& set = sets[t < sets.size() ? t : sequence.next() % sets.size()];
        for (std::size_t p = 0; p < 64; ++p)
            group.tiles.push_back(p % 5 == 0 ? 0 : set[sequence.next() % set.size()]);
    }
    const std::size_t cells = affine ? 128 * 128 : 32 * 32;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::size_t tile = cell < tiles ? cell : sequence.next() % tiles;
        if (affine) {
            group.map.push_back(static_cast<std::uint8_t>(tile));
        } else {
            const auto entry = static_cast<std::uint16_t>(tile | (sequence.next() % 4) << 10);
            group.map.push_back(static_cast<std::uint8_t>(entry & 0xFF));
            group.map.push_back(static_cast<std::uint8_t>(entry >> 8));
        }
    }
    return group;
}

// The console's largest affine screen: 256 tiles, one byte a cell.
inline BenchGroup affineScreen()
{
    return eightBitScreen(256, 200, true);
}

// 64 x 64 cells over 1024 tiles and 16 palettes, every field from the sequence.
inline BenchGroup fourBitScreen()
{
    Sequence sequence;
    return {randomBytes(sequence, 64 * 64 * 2), randomBytes(sequence, 1024 * 32), randomBytes(sequence, 16 * 32)};
}

} // namespace tileport
