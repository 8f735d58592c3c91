#pragma once

#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"
#include "sources/mapShape.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace tileport {

// The most map entries an image holds: the 768 KiB the program reads in its 1 MiB bank, less
// the tiles, palettes and the program itself (docs/rom-image.md).
inline constexpr std::size_t largestRomMap = 374528;
// A map side the program counts in 16 bits.
inline constexpr std::size_t largestRomSide = 65535;

// Tiles first to first + count - 1.
struct TileRange {
    std::size_t first = 0;
    std::size_t count = 0;

    [[nodiscard]] constexpr std::size_t end() const { return first + count; }
};

// Port 0x60: colour, 4 bits a pixel, packed or planar.
constexpr std::size_t displayModeOf(const GroupFormat& format)
{
    return format.planar ? 0xC0 : 0xE0;
}

// A group as a ROM image's program shows it on screen 1: its tiles in the 1024 slots and its
// palettes in the 16, each from its base, and its map in the WonderSwan Color layout row by row.
struct ScreenGroup {
    GroupFormat format; // the WonderSwan Color files' own
    std::vector<unsigned char> tiles;
    std::vector<unsigned char> palettes;
    std::vector<unsigned char> map;
    std::size_t widthCells = 0;
    std::size_t rows = 0;
    std::size_t shownWidth = 0;  // map columns on the screen at once
    std::size_t shownHeight = 0; // map rows
    std::size_t blank = 0;       // the entry beyond the map: a tile of colour 0
    TileRange tilesHeld;         // the slots the tile file fills
    std::size_t palettesHeld = 0;
    std::string tilesName;
    std::string palettesName;
};

// The group made ready to show (converted first where in the Game Boy Advance layouts), its
// blank tile none of the reserved ones. A ToolError as buildRomImage says.
[[nodiscard]] ScreenGroup screenGroup(GroupFiles files, const GroupFormat& format, const MapShape& shape,
                                      const TileRange& reserved);

// Screen 1's 32 x 32 cells with the map's top-left corner on them, the blank entry beyond it.
[[nodiscard]] std::vector<unsigned char> screenPlane(const ScreenGroup& group);

// A WonderSwan Color ROM image that shows the map of files, laid on the screen as the shape
// says, and scrolls it with the X pad. Files in the Game Boy Advance layouts are converted (in this copy)
// as tileport converts them. Planar tiles are shown in the planar display mode; tiles and
// palettes from a base on are placed where the entries name them, and the backdrop is colour 0
// of the first palette the file holds. A ToolError when the files cannot be drawn (with a
// picture's message, naming what they hold before conversion) or the image cannot hold them.
[[nodiscard]] std::vector<unsigned char> buildRomImage(GroupFiles files, const GroupFormat& format,
                                                       const MapShape& shape);

} // namespace tileport
