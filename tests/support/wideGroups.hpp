#pragma once

#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "tests/support/scratchFolder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tileport {

// A screen of 8-bit tiles whose pixels' colours the test knows, to be written every way tileview
// reads it: Game Boy Advance 8-bit tiles under a regular map (with flips, and palette bits that
// must be ignored) or an affine one, and the same screen converted by hand to WonderSwan Color
// tiles, packed or planar, each tile with a palette of its own, from a tile and palette base.
struct WideScreen {
    static constexpr std::size_t tileCount = 5;
    std::size_t width = 16;
    std::size_t height = 16;
    // 64 colour indices a tile, row by row; each tile's colours lie in several banks of 16.
    std::array<std::array<std::uint8_t, 64>, tileCount> pixels{};
    std::array<std::uint16_t, 256> colours{}; // Game Boy Advance BGR555
    std::vector<std::size_t> tiles;           // tile of each cell, row by row
    std::vector<unsigned> flips;              // bit 0 horizontal, bit 1 vertical

    explicit WideScreen(std::size_t widthCells = 16, std::size_t heightCells = 16, std::uint32_t seed = 5)
        : width(widthCells), height(heightCells)
    {
        std::mt19937 random(seed);
        for (auto& colour : colours)
            colour = static_cast<std::uint16_t>(random() & 0x7FFF);
        for (std::size_t t = 0; t < tileCount; ++t)
            for (auto& pixel : pixels[t]) {
                const std::size_t k = random() % 7;
                pixel = k == 0 ? 0 : static_cast<std::uint8_t>((t * 37 + k * 41) % 255 + 1);
            }
        for (std::size_t i = 0; i < width * height; ++i) {
            tiles.push_back((i * 3 + i / width) % tileCount);
            flips.push_back(static_cast<unsigned>(i % 4));
        }
    }

    // Colour index of pixel x, y of cell, flipped as the cell is (never with an affine map).
    std::uint8_t indexAt(std::size_t cell, std::size_t x, std::size_t y, bool affine) const
    {
        const unsigned flip = affine ? 0 : flips[cell];
        return pixels[tiles[cell]][((flip & 2) != 0 ? 7 - y : y) * 8 + ((flip & 1) != 0 ? 7 - x : x)];
    }

    // The picture tileview draws of it: 8-bit channels widened from the Game Boy Advance's five
    // bits, or from the four the WonderSwan Color keeps.
    std::vector<std::uint8_t> expectedPicture(bool wsc, bool affine) const
    {
        std::vector<std::uint8_t> rgb;
        for (std::size_t py = 0; py < height * 8; ++py)
            for (std::size_t px = 0; px < width * 8; ++px) {
                const ColourChannels c =
                    readGbaColour(colours[indexAt(py / 8 * width + px / 8, px % 8, py % 8, affine)]);
                for (const std::uint8_t channel : {c.red, c.green, c.blue})
                    rgb.push_back(wsc ? widenFourBits(static_cast<std::uint8_t>(channel >> 1)) : widenFiveBits(channel));
            }
        return rgb;
    }

    void writeGbaEightBit(const ScratchFolder& folder, const std::string& name) const
    {
        Bytes map(width * height * 2);
        for (std::size_t i = 0; i < width * height; ++i)
            writeWord(map.data(), i, static_cast<std::uint16_t>(tiles[i] | flips[i] << 10 | (i % 16) << 12));
        folder.write(name + ".map", map);
        writeGbaTilesAndColours(folder, name);
    }

    void writeGbaAffine(const ScratchFolder& folder, const std::string& name) const
    {
        Bytes map;
        for (const std::size_t tile : tiles)
            map.push_back(static_cast<std::uint8_t>(tile));
        folder.write(name + ".map", map);
        writeGbaTilesAndColours(folder, name);
    }

    // Tile t becomes tile tileBase + t with palette paletteBase + t, whose colour 0 is the Game
    // Boy Advance's colour 0 and whose other colours are the tile's, in the order of their indices.
    void writeWsc(const ScratchFolder& folder, const std::string& name, bool planar, std::size_t tileBase,
                  std::size_t paletteBase, bool affine = false) const
    {
        Bytes tileBytes;
        Bytes palettes(tileCount * 32, 0);
        for (std::size_t t = 0; t < tileCount; ++t) {
            const std::set<std::uint8_t> used(pixels[t].begin(), pixels[t].end());
            std::vector<std::uint8_t> slots(used.begin(), used.end()); // 0 first
            if (slots.front() != 0)
                slots.insert(slots.begin(), 0);
            for (std::size_t s = 0; s < slots.size(); ++s)
                writeWord(palettes.data(), t * 16 + s, convertPaletteColour(colours[slots[s]]));
            for (std::size_t y = 0; y < 8; ++y) {
                std::array<std::uint8_t, 8> row{};
                for (std::size_t x = 0; x < 8; ++x)
                    row[x] = static_cast<std::uint8_t>(
                        std::find(slots.begin(), slots.end(), pixels[t][y * 8 + x]) - slots.begin());
                if (planar) {
                    for (const std::uint8_t byte : planarTileRow(row))
                        tileBytes.push_back(byte);
                } else {
                    for (std::size_t x = 0; x < 8; x += 2)
                        tileBytes.push_back(static_cast<std::uint8_t>(row[x] << 4 | row[x + 1]));
                }
            }
        }
        Bytes map(width * height * 2);
        for (std::size_t i = 0; i < width * height; ++i) {
            const unsigned flip = affine ? 0 : flips[i];
            const MapCell cell{static_cast<std::uint16_t>(tileBase + tiles[i]), (flip & 1) != 0, (flip & 2) != 0,
                               static_cast<std::uint8_t>(paletteBase + tiles[i])};
            writeWord(map.data(), i, writeWscMapEntry(cell));
        }
        folder.write(name + ".map", map);
        folder.write(name + ".raw", tileBytes);
        folder.write(name + ".pal", palettes);
    }

private:
    void writeGbaTilesAndColours(const ScratchFolder& folder, const std::string& name) const
    {
        Bytes tileBytes;
        for (const auto& tile : pixels)
            tileBytes.insert(tileBytes.end(), tile.begin(), tile.end());
        Bytes palette(512);
        for (std::size_t i = 0; i < colours.size(); ++i)
            writeWord(palette.data(), i, colours[i]);
        folder.write(name + ".raw", tileBytes);
        folder.write(name + ".pal", palette);
    }
};

} // namespace tileport
