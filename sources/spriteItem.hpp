#pragma once

#include "convert/spriteEntry.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace tileport {

// What a sprite item header (bn_sprite_items_NAME.h, written beside a game's converted graphics)
// says of its sheet. Read from its text: sprite_shape::SQUARE, WIDE or TALL and
// sprite_size::SMALL, NORMAL, BIG or HUGE (the size of one frame), bpp_mode::BPP_4 or BPP_8, and
// the last argument of sprite_tiles_item(...), the number of frames; compression_type:: other
// than NONE in sprite_tiles_item(...) or sprite_palette_item(...) says that array is compressed.
struct SpriteItem {
    SpriteSize frame;
    unsigned bits = 4;
    std::size_t frames = 0;
    bool tilesCompressed = false;
    bool paletteCompressed = false;
};

struct ReadSpriteItem {
    std::string error; // empty when read: the file, the line where there is one, and what is wrong
    SpriteItem item;
};

// The most bytes of an item header read; the most frames one may say.
inline constexpr std::size_t largestItemHeaderBytes = std::size_t{16} << 20;
inline constexpr std::size_t mostItemFrames = 65535;

// Reads the item from a header's text; fileName is for the messages. Pure.
[[nodiscard]] ReadSpriteItem readSpriteItem(std::string_view text, const std::string& fileName);

// The item header beside a group or array source: FOLDER/bn_sprite_items_NAME.h for FOLDER/NAME,
// FOLDER/NAME.raw or FOLDER/NAME_bn_gfx.s; the source itself when it is such a header.
[[nodiscard]] std::string spriteItemHeaderOf(std::string_view group);

} // namespace tileport
