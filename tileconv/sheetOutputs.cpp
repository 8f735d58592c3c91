#include "tileconv/sheetOutputs.hpp"

#include "sources/spriteItem.hpp"
#include "sources/groupFiles.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <string_view>

namespace tileport {

namespace {

std::string plural(std::size_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

SpriteItem readItemHeader(const std::string& name)
{
    const ReadableFile file(name, "; --sprite item reads the frame's size from the sprite item header beside the sheet");
    if (file.size() > largestItemHeaderBytes)
        throw ToolError(name + ": more than the " + std::to_string(largestItemHeaderBytes) +
                        " bytes a sprite item header is read to");
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    file.read({reinterpret_cast<unsigned char*>(text.data()), text.size()});
    ReadSpriteItem read = readSpriteItem(text, name);
    if (!read.error.empty())
        throw ToolError(read.error);
    return read.item;
}

// The tiles' depth: the command line's, else the item header's, else the array source's header's.
unsigned sheetBits(const ConvOptions& options, const std::optional<SpriteItem>& item, const std::string& itemName,
                   const GroupFiles& files)
{
    std::optional<unsigned> bits;
    std::string said;
    if (item) {
        bits = item->bits;
        said = itemName;
    } else if (files.header && files.header->bits) {
        bits = *files.header->bits;
        said = "the header of " + files.tiles.name.substr(0, files.tiles.name.rfind(':'));
        if (*bits != 4 && *bits != 8)
            throw ToolError(said + " says " + std::to_string(*bits) + "-bit tiles: tileconv takes 4-bit and 8-bit tiles");
    }
    if (!bits)
        return options.background.bits;
    if (options.bitsGiven && options.background.bits != *bits)
        throw ToolError("--bits " + std::to_string(options.background.bits) + " contradicts " + said + ", which says " +
                        std::to_string(*bits) + "-bit tiles");
    return *bits;
}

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
    return text;
}

} // namespace

std::vector<std::string> sheetOutputNames(const std::string& wscGroup)
{
    return {wscGroup + ".raw", wscGroup + ".pal", wscGroup + spriteTableSuffix};
}

ConvOutputs sheetOutputs(const ConvOptions& options)
{
    const SheetRequest& request = *options.sprite;
    SpriteSheetOptions sheet = request.sheet;
    CompressedFiles compressed = options.compressed;
    std::optional<SpriteItem> item;
    const std::string itemName = spriteItemHeaderOf(options.gbaGroup);
    if (request.frame == SheetRequest::Frame::itemHeader) {
        item = readItemHeader(itemName);
        sheet.frame = item->frame;
        sheet.frames = item->frames;
        compressed.tiles = compressed.tiles || item->tilesCompressed;
        compressed.palettes = compressed.palettes || item->paletteCompressed;
    }
    // 256 colours at most: a 4-bit sheet's palettes are the first 16 of them.
    const GroupFiles files = loadWholeSheet(options.gbaGroup, compressed, largestSheetBytes, 256 * bytesPerWord,
                                            options.paletteFrom);
    sheet.bits = sheetBits(options, item, itemName, files);
    const ConvertedSpriteSheet converted =
        convertSpriteSheet({files.tiles.name, files.tiles.bytes, files.tiles.size},
                           {files.palettes.name, files.palettes.bytes, files.palettes.size}, sheet);
    if (!converted.ok())
        throw ToolError(converted.error);
    ConvOutputs outputs;
    const std::vector<std::string> names = sheetOutputNames(options.wscGroup);
    outputs.files = {{names[0], converted.tiles}, {names[1], converted.palettes}, {names[2], converted.table}};
    outputs.report = report(outputs, converted, sheet);
    SheetFacts facts{symbolPrefix(options.wscGroup), converted.frames.size(), 0, 0, sheet.tileBase, sheet.paletteBase,
                     sheet.tiles == TileLayout::planar};
    if (sheet.frame && !converted.frames.empty()) {
        facts.frameWidth = sheet.frame->width;
        facts.frameHeight = sheet.frame->height;
    }
    outputs.description = describeSheet(facts, converted.tiles, converted.palettes, converted.table);
    return outputs;
}

} // namespace tileport
