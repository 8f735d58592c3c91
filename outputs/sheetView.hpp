#pragma once

#include "convert/colourChange.hpp"
#include "screen/spriteRender.hpp"
#include "sources/groupFormat.hpp"
#include "sources/headerDefaults.hpp"
#include "sources/spriteOption.hpp"

#include <cstddef>
#include <string>

namespace tileport {

// A sprite sheet's picture (or ROM image) asked for, in the layout given.
struct SheetPictureRequest {
    std::string group;
    std::string output; // "-" for standard output
    GroupFormat format;
    SourceOptions source;
    SpriteOption sprite;
    Mirror mirror = Mirror::none;
    unsigned scale = 1;
    bool rom = false;
    // With rom: the converted group the sprites are shown over, or none.
    std::string background;
};

// The sheet's picture, frame by frame, or the ROM image that shows it, written. A ToolError names
// the file and place when it cannot be.
void writeSheetPicture(const SheetPictureRequest& request);

// Two sheets to compare frame by frame: the first read as the GBA's, the second as converted.
struct SheetCompareRequest {
    std::string gbaGroup;
    std::string wscGroup;
    GroupFormat gbaFormat{Layout::gba};
    GroupFormat wscFormat{Layout::wsc};
    SourceOptions source;
    SpriteOption sprite;
    bool colourChangeAsked = false; // --reduce-colours: colours merged are told, not a difference
};

// The frames compared, and when any differs or either sheet cannot be drawn, what to tell: the
// difference, with what each of the second sheet's files is instead (empty when all are the same).
struct SheetVerdict {
    std::size_t frames = 0;
    std::string difference;
    ColourChange colourChange; // where the colours merged, as asked, are all that differs
};

// A ToolError when either sheet cannot be read.
[[nodiscard]] SheetVerdict compareSheetFiles(const SheetCompareRequest& request);

} // namespace tileport
