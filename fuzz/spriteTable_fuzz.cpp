// Arbitrary bytes as a sprite frame table, as a sprite item header and as a sheet: the table is
// read or refused at a byte inside it; the header read to one of the console's sizes or refused
// naming its file; a sheet tileconv converts gives a table that reads back as what it says.
#include "sources/spriteItem.hpp"
#include "convert/spriteSheet.hpp"
#include "fuzz/check.hpp"

#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tileport;
    const std::span<const std::uint8_t> bytes(data, size);
    const ReadSpriteTable read = readSpriteTable(bytes);
    if (read.error.empty()) {
        check(read.table.frames.size() + read.table.words.size() == std::size_t{data[0]} + (std::size_t{data[1]} << 8));
        for (const SpriteFrame& frame : read.table.frames)
            for (const SpritePiece& piece : frame.pieces)
                check(piece.x < read.table.frame.width && piece.y < read.table.frame.height);
    } else {
        check(read.error.starts_with("byte "));
    }

    const ReadSpriteItem item = readSpriteItem(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.h");
    if (item.error.empty())
        check(isGbaSpriteSize(item.item.frame) && item.item.frames >= 1 && item.item.frames <= mostItemFrames);
    else
        check(item.error.starts_with("fuzz.h"));

    // The first byte chooses the options; the palette is the next 32 bytes, the tiles the rest.
    if (size < 33)
        return 0;
    SpriteSheetOptions options;
    options.bits = data[0] & 1 ? 8 : 4;
    options.frameByFrame = (data[0] & 2) != 0;
    options.tiles = data[0] & 4 ? TileLayout::planar : TileLayout::packed;
    if ((data[0] & 0x80) == 0)
        options.frame = gbaSpriteSizes[(data[0] >> 3) % 3][(data[0] >> 5) & 3];
    else
        options.frameByFrame = false;
    const ConvertedSpriteSheet sheet =
        convertSpriteSheet({"fuzz.raw", bytes.subspan(33), 0}, {"fuzz.pal", bytes.subspan(1, 32), 0}, options);
    if (!sheet.ok())
        return 0;
    const ReadSpriteTable back = readSpriteTable(sheet.table);
    check(back.error.empty());
    check(back.table.frames.size() == sheet.frames.size());
    for (std::size_t f = 0; f < sheet.frames.size(); ++f)
        check(back.table.frames[f].pieces.size() == sheet.frames[f].pieces);
    return 0;
}
