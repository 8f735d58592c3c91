#include "sources/sheetFiles.hpp"

#include "error/toolError.hpp"

namespace tileport {

SpriteItem readSpriteItemFile(const std::string& name)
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

namespace {

// The tiles' depth: the command line's, else the item header's, else the array source's header's.
unsigned sheetBits(std::optional<unsigned> given, const std::optional<SpriteItem>& item, const std::string& itemName,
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
            throw ToolError(said + " says " + std::to_string(*bits) + "-bit tiles: sprite tiles are 4-bit or 8-bit");
    }
    if (!bits)
        return given.value_or(4);
    if (given && *given != *bits)
        throw ToolError("--bits " + std::to_string(*given) + " contradicts " + said + ", which says " +
                        std::to_string(*bits) + "-bit tiles");
    return *bits;
}

} // namespace

GbaSheet loadGbaSheet(const std::string& group, const SpriteOption& option, std::optional<unsigned> bits,
                      CompressedFiles compressed, const std::string& paletteFrom)
{
    GbaSheet sheet;
    std::optional<SpriteItem> item;
    const std::string itemName = spriteItemHeaderOf(group);
    if (option.frame == SheetFrame::given)
        sheet.frame = option.size;
    if (option.frame == SheetFrame::itemHeader) {
        item = readSpriteItemFile(itemName);
        sheet.frame = item->frame;
        sheet.frames = item->frames;
        compressed.tiles = compressed.tiles || item->tilesCompressed;
        compressed.palettes = compressed.palettes || item->paletteCompressed;
    }
    // 256 colours at most: a 4-bit sheet's palettes are the first 16 of them.
    sheet.files = loadWholeSheet(group, compressed, largestSheetBytes, 256 * bytesPerWord, paletteFrom);
    sheet.bits = sheetBits(bits, item, itemName, sheet.files);
    return sheet;
}

WscSheetFiles loadWscSheet(const std::string& group)
{
    GroupFiles files = loadWholeSheet(group, {}, largestSheetBytes, 16 * paletteBytes);
    if (files.tiles.size > files.tiles.bytes.size())
        throw ToolError(files.tiles.name + " holds " + std::to_string(files.tiles.size) + " bytes, more than the " +
                        std::to_string(largestSheetBytes) + " of a sheet's tiles");
    const std::string name = group + spriteTableSuffix;
    const ReadableFile file(name, "; tileconv --sprite writes a sheet's frame table there");
    // One byte past the most a table holds, for the reader to refuse.
    constexpr std::size_t mostRead = 0x10000;
    if (file.size() > mostRead)
        throw ToolError(name + " holds " + std::to_string(file.size()) + " bytes; a frame table holds at most 65535");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    file.read(bytes);
    ReadSpriteTable read = readSpriteTable(bytes);
    if (!read.error.empty())
        throw ToolError(name + ", " + read.error);
    return {std::move(files.tiles), std::move(files.palettes), LoadedFile(name, std::move(bytes)),
            std::move(read.table)};
}

} // namespace tileport
