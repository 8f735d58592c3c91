#pragma once

#include "rewrite/fileDescriptor.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tileport {

// One background or sprite sheet of a game's build, converted into a group of its own.
struct BuildItem {
    enum class Kind { background, sheet };
    Kind kind = Kind::background;
    std::string name;   // its group's name in the output folder
    std::string source; // what a run of one item is given: FILE, FILE:NAME or a group of files
    // A sheet: its frames as the sprite item header beside it says, else converted tile by tile.
    bool itemHeader = false;
    // Why it cannot be converted, found before any conversion (empty: it can be tried).
    std::string refusal;
};

// A source that is a folder, as it was opened to be listed.
struct SourceFolder {
    std::string name;
    FileDescriptor fd;
};

struct BuildItems {
    std::vector<BuildItem> items; // in the order of the sources, a folder's by its files' names
    std::vector<SourceFolder> folders; // the sources that are folders
};

// The most bytes of a source read to find the arrays it holds.
inline constexpr std::size_t largestBuildSourceBytes = std::size_t{1} << 30;

// The items of the sources, each a folder or a source as a run of one item takes it:
// - In a folder (its own files, not those of folders in it; names starting with '.' passed
//   over), each C or assembler source (.c, .s) holding arrays NAMETiles: NAMEMap and NAMEPal
//   beside them make a background, NAMEPal alone a sprite sheet, converted by the sprite item
//   header beside it (sources/spriteItem's) where there is one, else tile by tile. A sprite item
//   header (bn_sprite_items_NAME.h) with no such source beside it takes NAME.raw and NAME.pal;
//   a background item header (bn_regular_bg_items_NAME.h) needs NAME_bn_gfx.s or .c. Any other
//   file is no item and is passed over.
// - A file named: a source (FILE, FILE:NAME, an .h among them) read as a folder's are, an item
//   header by the source beside it, or a group of files (GROUP.map, .raw and .pal; GROUP.raw and
//   .pal with a sprite item header beside it).
// An item is named by its arrays' NAME less a last "_bn_gfx" (NAME by the item header's own), so
// "stage_2_bn_gfxTiles" is the item stage_2. An item that cannot be read, or whose name an
// earlier item has, is listed with its refusal. A ToolError when a folder cannot be read.
[[nodiscard]] BuildItems buildItemsOf(std::span<const std::string> sources);

// Whether the name leads to a folder (a link followed).
[[nodiscard]] bool namesAFolder(const std::string& name);

} // namespace tileport
