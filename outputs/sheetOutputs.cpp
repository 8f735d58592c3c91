#include "outputs/sheetOutputs.hpp"

#include "convert/conversionSteps.hpp"
#include "sources/sheetFiles.hpp"
#include "sources/groupFiles.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <string_view>

namespace tileport {

namespace {

std::string report(const ConvOutputs& outputs, const ConvertedSpriteSheet& sheet, const SpriteSheetOptions& options)
{
    std::string text;
    std::size_t mostPieces = 0;
    std::size_t mostOnLine = 0;
    for (std::size_t f = 0; f < sheet.frames.size(); ++f) {
        const FramePieces& frame = sheet.frames[f];
        text += "frame " + std::to_string(f) + ": " + plural(frame.pieces, "piece") + ", " +
                std::to_string(frame.mostOnOneLine) + " on one line\n";
        mostPieces = std::max(mostPieces, frame.pieces);
        mostOnLine = std::max(mostOnLine, frame.mostOnOneLine);
    }
    text += outputs.files[0].name + ": " + plural(sheet.tileCount, "tile");
    if (options.frameByFrame)
        text += " in runs of a frame each, shown from tile " + std::to_string(options.tileBase);
    else if (sheet.tileCount > 0)
        text += sheet.tileCount == 1 ? ", tile " + std::to_string(options.tileBase)
                                     : ", tiles " + std::to_string(options.tileBase) + "-" +
                                           std::to_string(options.tileBase + sheet.tileCount - 1);
    text += "; " + outputs.files[1].name + ": " + plural(sheet.paletteCount, "palette") + " from palette " +
            std::to_string(options.paletteBase) + "\n";
    if (options.frame)
        text += "the most in one frame: " + plural(mostPieces, "sprite") + " of the 128, " + std::to_string(mostOnLine) +
                " on one line of the 32\n";
    if (sheet.colourChange.pixels != 0)
        text += "tileconv: " + colourChangeText(sheet.colourChange) + "\n";
    return text;
}

} // namespace

std::vector<std::string> sheetOutputNames(const std::string& wscGroup)
{
    return {wscGroup + ".raw", wscGroup + ".pal", wscGroup + spriteTableSuffix};
}

ConvOutputs sheetOutputs(const ConversionRequest& request)
{
    const SheetRequest& sprite = *request.sprite;
    SpriteSheetOptions sheet = sprite.sheet;
    SpriteOption frame{sprite.frame, sheet.frame.value_or(SpriteSize{})};
    const GbaSheet read = loadGbaSheet(request.gbaGroup, frame,
                                       request.bitsGiven ? std::optional(request.background.bits) : std::nullopt,
                                       request.compressed, request.paletteFrom);
    const GroupFiles& files = read.files;
    sheet.frame = read.frame;
    sheet.frames = read.frames;
    sheet.bits = read.bits;
    const BackgroundFile tiles{files.tiles.name, files.tiles.bytes, files.tiles.size};
    const BackgroundFile palettes{files.palettes.name, files.palettes.bytes, files.palettes.size};
    ConvertedSpriteSheet converted = convertSpriteSheet(tiles, palettes, sheet);
    if (!converted.ok())
        throw ToolError(converted.error);
    ConvOutputs outputs;
    // Placed with other sheets: converted again at the place its tiles and palettes take.
    if (sprite.together) {
        SheetPlacement placement = placeSheet(*sprite.together, converted.tileCount, converted.palettes);
        if (!placement.refusal.empty())
            throw ToolError(placement.refusal);
        sheet.tileBase = placement.tileBase;
        sheet.paletteBase = firstSpritePalette;
        sheet.paletteNumbers = placement.paletteNumbers;
        converted = convertSpriteSheet(tiles, palettes, sheet);
        if (!converted.ok())
            throw ToolError(converted.error);
        converted.palettes = placedPaletteFile(placement);
        converted.paletteCount = converted.palettes.size() / paletteBytes;
        outputs.placement = std::move(placement);
    }
    const std::vector<std::string> names = sheetOutputNames(request.wscGroup);
    outputs.files = {{names[0], converted.tiles}, {names[1], converted.palettes}, {names[2], converted.table}};
    outputs.report = report(outputs, converted, sheet);
    SheetFacts facts{symbolPrefix(request.wscGroup), converted.frames.size(), 0, 0, sheet.tileBase, sheet.paletteBase,
                     sheet.tiles == TileLayout::planar};
    if (sheet.frame && !converted.frames.empty()) {
        facts.frameWidth = sheet.frame->width;
        facts.frameHeight = sheet.frame->height;
    }
    outputs.description = describeSheet(facts, converted.tiles, converted.palettes, converted.table);
    return outputs;
}

} // namespace tileport
