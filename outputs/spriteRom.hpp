#pragma once

#include "outputs/romImage.hpp"
#include "sources/groupFormat.hpp"
#include "sources/sheetFiles.hpp"

#include <vector>

namespace tileport {

// A WonderSwan Color ROM image that shows a converted sheet's frames as sprites over the backdrop
// (colour 0 of its first palette), or over a background on screen 1 (its map's top-left corner,
// the backdrop colour 0 of its first palette): frame 0 at the middle of the screen, the X pad moving it a
// pixel a press, A and B stepping the frame. Tiles are placed from the format's tile base,
// palettes from its palette base; frames with runs of their own have each run copied to the tile
// base before the frame shows. A ToolError when the table has no frames (a tile table) or the
// sheet does not fit the sprites' tiles or the image, or when the background's tiles are in the
// other display mode or its tiles or palettes are among the sheet's, naming both.
[[nodiscard]] std::vector<unsigned char> buildSpriteRomImage(const WscSheetFiles& sheet, const GroupFormat& format,
                                                             const ScreenGroup* background = nullptr);

} // namespace tileport
