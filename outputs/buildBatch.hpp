#pragma once

#include "convert/spriteSpace.hpp"
#include "sources/buildFolder.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// One file to write, of an item's group or of one conversion: its name and all its bytes.
struct ItemFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// An item converted: the files of its group, and for a sprite sheet placed with the others, where.
struct ConvertedItem {
    std::vector<ItemFile> files;
    std::optional<SheetPlacement> placement;
};

// Converts one item into the files of the group named, every name checked, or a ToolError why not;
// a sprite sheet placed in the space together gives (none for a run of sheets each on its own).
using ItemConversion = std::function<ConvertedItem(const BuildItem& item, const std::string& group,
                                                   const std::optional<SpriteSpace>& together)>;

struct BuildSummary {
    std::string text; // a line an item, then the totals of each kind against its space
    std::size_t converted = 0;
    std::size_t refused = 0;
};

// The spaces the console gives each kind: backgrounds tiles 0-1023 and palettes 0-15, sprites
// tiles 0-511 and palettes 8-15.
inline constexpr std::size_t backgroundTileSpace = 1024;
inline constexpr std::size_t backgroundPaletteSpace = 16;
inline constexpr std::size_t spriteTileSpace = 512;
inline constexpr std::size_t spritePaletteSpace = 8;

// Converts every item of the sources (sources/buildFolder.hpp) into a group of its own in the
// output folder, OUTPUT/NAME, each written all or none (writeOutputGroup, under OUTPUT/NAME.lock);
// an item refused leaves nothing and the others are converted still. The output folder is made
// (one level) where it does not exist. A ToolError, before anything is written, when the sources
// hold no item, when the output folder is one of the source folders or inside one however named
// (a link, another spelling, "..": told by the folders' identity, by their names first as
// namesOneFile tells files, then from the output folder once open and the source folders as they
// were listed, whatever the names lead to by then), when that cannot be told (a folder above it
// that cannot be searched), or when it cannot be made. together: the sprite sheets are placed in
// one sprite space in the summary's order (convert/spriteSpace.hpp), a sheet that does not fit
// refused as an item.
[[nodiscard]] BuildSummary convertBuild(std::span<const std::string> sources, const std::string& outputFolder,
                                        const ItemConversion& convert, bool together);

} // namespace tileport
