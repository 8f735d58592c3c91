#pragma once

#include "convert/paletteColour.hpp"
#include "convert/spriteEntry.hpp"
#include "screen/render.hpp"
#include "sources/groupFormat.hpp"
#include "sources/sheetFiles.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace tileport {

// One pixel of a frame as the console shows it: nothing where colour 0 lets what is behind
// through, else its colour in 8-bit channels.
struct SheetPixel {
    bool shown = false;
    ColourChannels colour;

    friend constexpr bool operator==(const SheetPixel&, const SheetPixel&) = default;
};

// Every frame of a sheet, each frame.width x frame.height pixels row by row; a sheet in the whole
// image's order is one 8 x 8 frame for each tile number the game's code can use.
struct ComposedSheet {
    SpriteSize frame;
    bool tileNumbers = false; // the frames are tile numbers rather than frames
    std::vector<std::vector<SheetPixel>> frames;
    ColourChannels backdrop; // colour 0 of the palette file's first palette
};

// A whole frame mirrored as a Game Boy Advance object's flip bits mirror it.
enum class Mirror { none, horizontal, vertical, both };

// The Game Boy Advance sheet: each frame's tiles in rows within it, frame after frame, their
// colours from the palette file's first palette (4-bit) or its 256 colours (8-bit). A ToolError
// names the file and frame when the tiles are not whole frames or a pixel's colour is past the
// palette file.
[[nodiscard]] ComposedSheet composeGbaSheet(const GbaSheet& sheet, Mirror mirror = Mirror::none);

// The WonderSwan Color sheet as the console draws each frame's entries from its top-left corner
// (frames mirrored as docs/formats.md says a program mirrors them): tiles from the format's
// tile base on, packed or planar, palettes from its palette base on. A ToolError names the frame
// and piece whose tile or palette the files do not hold.
[[nodiscard]] ComposedSheet composeWscSheet(const WscSheetFiles& sheet, const GroupFormat& format,
                                            Mirror mirror = Mirror::none);

// The picture's layout: frames 16 to a row, each under a strip with its number, 2 pixels apart.
inline constexpr std::size_t sheetFramesPerRow = 16;
inline constexpr std::size_t sheetGap = 2;
inline constexpr std::size_t sheetLabelHeight = 7;
// The strip's number: 3 x 5-pixel digits, 4 pixels apart, 1 in from its top-left corner.
inline constexpr std::size_t sheetDigitAdvance = 4;

// Where frame f's top-left pixel lies in the picture of a sheet of count frames of that size.
struct SheetPlace {
    std::size_t x = 0;
    std::size_t y = 0;
};
[[nodiscard]] std::size_t sheetCellWidth(SpriteSize frame, std::size_t count);
[[nodiscard]] SheetPlace sheetFramePlace(SpriteSize frame, std::size_t count, std::size_t f);

// The frames side by side, colour 0 showing the backdrop, the space between them grey, each
// frame's number in white on black above it. A ToolError when the sheet has no frames or the
// picture would be too large.
[[nodiscard]] Picture drawSheet(const ComposedSheet& sheet);

} // namespace tileport
