#pragma once

#include "convert/spriteEntry.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tileport {

// Where a sprite sheet's frame size comes from: the command line, the item header beside the
// sheet, or nowhere, the sheet being in the whole image's order (tile by tile).
enum class SheetFrame { given, itemHeader, wholeImage };

struct SpriteOption {
    SheetFrame frame = SheetFrame::given;
    SpriteSize size; // when given
};

// --sprite's value: WxH (one of the console's twelve sizes, in pixels), item or 2d; nothing for
// any other text.
[[nodiscard]] std::optional<SpriteOption> readSpriteOption(std::string_view value);

// What --sprite takes, for its message.
inline constexpr std::string_view spriteOptionValues =
    "a sprite size in pixels (8x8, 16x16, 32x32, 64x64, 16x8, 32x8, 32x16, 64x32, 8x16, 8x32, 16x32, 32x64), item "
    "or 2d";

} // namespace tileport
