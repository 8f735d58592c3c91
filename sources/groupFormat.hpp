#pragma once

#include "convert/layout.hpp"
#include "convert/littleEndian.hpp"
#include "convert/tilePixels.hpp"

#include <cstddef>

namespace tileport {

// How a group's files are stored, beyond their layout. On the Game Boy Advance side the tiles
// may be 8-bit (one byte a pixel, one palette of 256 colours, the entries' palette bits
// ignored) and the map affine (one byte a cell, a tile number, always 8-bit tiles). On the
// WonderSwan Color side the tiles may be planar, and the entries may name tiles and palettes
// from a base on, the files holding them from that base.
struct GroupFormat {
    Layout layout = Layout::gba;
    bool eightBit = false;
    bool affine = false;
    bool planar = false;
    std::size_t tileBase = 0;    // 0-1023
    std::size_t paletteBase = 0; // 0-15

    friend constexpr bool operator==(const GroupFormat&, const GroupFormat&) = default;
};

// The most a tile and palette base can be.
inline constexpr std::size_t largestTileBase = 1023;
inline constexpr std::size_t largestPaletteBase = 15;

// The files as tileport reads and writes them.
constexpr bool isPlain(const GroupFormat& format)
{
    return format == GroupFormat{format.layout};
}

constexpr std::size_t tileBytesOf(const GroupFormat& format)
{
    return format.eightBit ? eightBitTileBytes : tileBytes;
}

constexpr std::size_t mapEntryBytesOf(const GroupFormat& format)
{
    return format.affine ? 1 : bytesPerWord;
}

// Colour index of pixel x, y of a tile stored at tile, before any flip.
constexpr std::uint8_t formatTilePixel(const GroupFormat& format, const std::uint8_t* tile, int x, int y)
{
    const auto row = static_cast<std::size_t>(y);
    if (format.eightBit)
        return eightBitTilePixel(tile + eightBitTileRowBytes * row, x);
    if (format.planar)
        return planarTilePixel(tile + tileRowBytes * row, x);
    return readTilePixel(format.layout, tile + tileRowBytes * row, x);
}

// The cell that map entry index says, with the tile and palette numbers as the entry names them.
constexpr MapCell formatMapEntry(const GroupFormat& format, const unsigned char* map, std::size_t index)
{
    if (format.affine)
        return readAffineMapEntry(map[index]);
    MapCell cell = readMapEntry(format.layout, readWord(map, index));
    if (format.eightBit)
        cell.palette = 0;
    return cell;
}

} // namespace tileport
