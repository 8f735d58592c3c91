#pragma once

#include "convert/colourChange.hpp"
#include "convert/mapCells.hpp"
#include "convert/tileIndices.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// How the Game Boy Advance files are read and the WonderSwan Color files written.
struct BackgroundOptions {
    // 4: 4-bit tiles, 16-bit entries with palette numbers; 8: 64-byte tiles, one palette of up
    // to 256 colours, the entries' palette bits ignored.
    unsigned bits = 4;
    // One byte a cell, a tile number, in rows; 8-bit tiles whatever bits says.
    bool affine = false;
    // The cells in a row and the order of the entries; an affine map's width is told by its
    // size (a square the console has) unless widthGiven.
    MapShape shape;
    bool widthGiven = false;
    TileLayout tiles = TileLayout::packed;
    unsigned tileBase = 0;    // 0-1023
    unsigned paletteBase = 0; // 0-15
    // The most palettes the output may use; 0 for 16 minus the palette base.
    unsigned palettes = 0;
    // Tiles equal after the conversion, or mirrors of each other, written once and the map
    // renumbered in the order it names them, tiles it does not name left out; else the tile file
    // keeps the source's numbering.
    bool dedupe = false;
    // 8-bit tiles each in one bank of 16 colours keep the banks as palettes at their numbers
    // wherever they fit the limit; else only where the packing finds no fewer palettes.
    bool keepBanks = false;
    // An 8-bit tile of more colours than a palette holds has them merged until they fit, the
    // merges that change the picture least first, rather than being refused.
    bool reduceColours = false;
    // For a bottom layer, which only the backdrop shows through: opaque pixels of the backdrop's
    // colour after the cut to 12 bits are made colour 0. Taken by 8-bit tiles, and by 4-bit ones
    // merged (dedupe) whose palettes share palette 0's colour 0.
    bool backdropTransparent = false;
};

// The most bytes of a 4-bit palette file converted whole: far past the 16 palettes a map names,
// and short of a file that is no palette.
inline constexpr std::size_t largestPaletteFileBytes = std::size_t{64} << 10;

// The most bytes of a map converted: the 2^28 pixels of the largest picture drawn, in 2-byte
// entries of 8 x 8 pixels. A file past it is read only so far, and refused.
inline constexpr std::size_t largestMapFileBytes = (std::size_t{1} << 28) / 64 * 2;

// A file's name, for messages, and its bytes.
struct BackgroundFile {
    std::string name;
    std::span<const std::uint8_t> bytes;
    // The whole file's size, which bytes may hold only the start of (0: they hold all of it). The
    // messages say what the file holds by it, and a tile file or 8-bit palette larger than the
    // conversion takes is refused by it, past the bytes read.
    std::uintmax_t size = 0;
};

// The three files of the converted background, or the reason there are none.
struct ConvertedBackground {
    std::string error; // empty when converted
    std::vector<std::uint8_t> map;
    std::vector<std::uint8_t> tiles;
    std::vector<std::uint8_t> palettes;
    ColourChange colourChange; // what reduceColours changed

    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Converts a Game Boy Advance background (map, tiles, palettes) to WonderSwan Color files that
// a program loads as they are: entries name tile tileBase + t and palette paletteBase + p, the
// tile file holds the tiles from tileBase on and the palette file the palettes from
// paletteBase on. With dedupe, colours within packed palettes are ordered so that tiles of one
// shape in different colours become one tile too. 8-bit tiles become 4-bit ones of palettes packed from their colours. Pure:
// no file is touched; only std::bad_alloc is thrown.
[[nodiscard]] ConvertedBackground convertBackground(const BackgroundFile& map, const BackgroundFile& tiles,
                                                    const BackgroundFile& palettes,
                                                    const BackgroundOptions& options);

} // namespace tileport
