#pragma once

#include "convert/background.hpp"
#include "convert/spriteSheet.hpp"
#include "convert/spriteSpace.hpp"
#include "outputs/buildBatch.hpp"
#include "outputs/description.hpp"
#include "sources/groupFiles.hpp"
#include "sources/spriteOption.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tileport {

// A sprite sheet's conversion: where the frame's size comes from, and how it is written.
struct SheetRequest {
    using Frame = SheetFrame;
    Frame frame = Frame::given;
    SpriteSheetOptions sheet;
    // Given, the sheet is placed in this space after the sheets converted with it before, in
    // place of its own tile and palette bases.
    std::optional<SpriteSpace> together;
};

// One conversion of a group (or a sheet, or maps of one tile set) into new files, as tileconv's
// command line asks for it.
struct ConversionRequest {
    BackgroundOptions background;
    // A sprite sheet, of tiles and a palette, in place of a background.
    std::optional<SheetRequest> sprite;
    CompressedFiles compressed;
    // Where the palette is read in place of the group's own, when not empty.
    std::string paletteFrom;
    // The data as C or assembler too, beside the description.
    DataFormat format = DataFormat::none;
    // What was given, so that an array source's header supplies the rest.
    bool bitsGiven = false;
    bool blocksGiven = false;
    std::string gbaGroup;
    std::string wscGroup;
};

// What a conversion writes: its files, and what it says of them on success; the description
// written beside them.
struct ConvOutputs {
    std::vector<ItemFile> files;
    std::string report;
    GroupDescription description;
    // A sheet placed with others: where it went.
    std::optional<SheetPlacement> placement;
};

} // namespace tileport
