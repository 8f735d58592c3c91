#pragma once

#include "convert/colourChange.hpp"
#include "screen/spriteRender.hpp"
#include "sources/groupFormat.hpp"
#include "sources/sheetFiles.hpp"

#include <cstddef>
#include <string>

namespace tileport {

struct SheetComparison {
    // Set when the two hold different numbers or sizes of frames: what each holds.
    std::string shapes;
    std::size_t frames = 0;
    std::size_t differingFrames = 0;
    std::size_t firstFrame = 0; // when any differ
    std::size_t pieceX = 0;     // the first 8 x 8 piece of it that differs, in pixels
    std::size_t pieceY = 0;
    // Where every pixel that differs is shown by both in another colour: the pixels, the pieces
    // they lie in and the farthest a colour moved, as tileconv --reduce-colours counts them.
    bool onlyColoursDiffer = true;
    ColourChange colourChange;

    [[nodiscard]] bool same() const { return shapes.empty() && differingFrames == 0; }
};

// Every pixel of every frame, shown or not and its channels to the four bits the WonderSwan
// Color keeps.
[[nodiscard]] SheetComparison compareSheets(const ComposedSheet& gba, const ComposedSheet& wsc);

// What each of the WonderSwan Color sheet's files is, set against the Game Boy Advance sheet
// converted in memory as tileconv --sprite converts it with the options the files were read with
// (the table's kind and depth for the rest): a "tileview: " line for each that is not its
// conversion, saying what it is instead where that can be told; or why the sheet does not
// convert.
[[nodiscard]] std::string sheetFilesReport(const GbaSheet& gba, const WscSheetFiles& wsc, const GroupFormat& format);

} // namespace tileport
