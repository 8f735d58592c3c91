#pragma once

#include "convert/spriteSheet.hpp"
#include "sources/groupFiles.hpp"
#include "sources/spriteItem.hpp"
#include "sources/spriteOption.hpp"

#include <string>

namespace tileport {

// The suffix of a sprite sheet's frame table (or a whole-image sheet's tile table).
inline constexpr const char* spriteTableSuffix = ".spr";

// The sprite item header in the file name, read whole; a ToolError names the file and line where
// it cannot be read or says nothing of a sheet.
[[nodiscard]] SpriteItem readSpriteItemFile(const std::string& name);

// A Game Boy Advance sheet and how its tiles are read.
struct GbaSheet {
    GroupFiles files; // tiles and palette; no map
    unsigned bits = 4;
    std::optional<SpriteSize> frame; // none for the whole image's order
    std::optional<std::size_t> frames; // what the item header says
};

// Reads GROUP.raw and GROUP.pal (or an array source's tiles and palette) whole, up to a sheet's
// largest and 256 colours, and, for --sprite item, the item header beside them (its frame size,
// depth, frame count and compression). The depth is the command line's (bits), else the item
// header's, else the array source's header's, else 4; a ToolError when they contradict.
[[nodiscard]] GbaSheet loadGbaSheet(const std::string& group, const SpriteOption& option, std::optional<unsigned> bits,
                                    CompressedFiles compressed, const std::string& paletteFrom = {});

// A sheet tileconv --sprite wrote: GROUP.raw and GROUP.pal as they are, and GROUP.spr read.
struct WscSheetFiles {
    LoadedFile tiles;
    LoadedFile palettes;
    LoadedFile tableFile;
    SpriteTable table;
};

// Reads the three files whole (tiles up to a sheet's largest, the palettes up to 16): a ToolError
// names a file that cannot be read and the byte where the table breaks.
[[nodiscard]] WscSheetFiles loadWscSheet(const std::string& group);

} // namespace tileport
