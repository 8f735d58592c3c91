// The array reader on its own: what the converter's header says of each background, and
// which elements become which bytes.
#include "sources/arraySource.hpp"
#include "tests/support/biosCompressors.hpp"

#include <gtest/gtest.h>

namespace tileport {

namespace {

using MapKind = ArrayHeader::MapKind;

std::string block(const std::string& name, const std::vector<std::string>& lines)
{
    std::string text = "@{{BLOCK(" + name + ")\n";
    for (const std::string& line : lines)
        text += "@\t" + line + "\n";
    return text + "@}}BLOCK(" + name + ")\n" + name + "Tiles:\n\t.word 0\n" + name + "Map:\n\t.hword 0\n" + name +
           "Pal:\n\t.hword 0\n";
}

TEST(ArraySource, EachBackgroundHasItsOwnHeader)
{
    const std::string text =
        block("a", {"a, 256x256@8, ", "+ 10 tiles (t|f reduced) not compressed", "+ affine map, not compressed, 32x32 "}) +
        block("b", {"b, 512x256@4, ", "+ palette 64 entries, not compressed", "+ regular map (in SBBs), not compressed, 64x32 "}) +
        block("c", {"c, 240x160@4, ", "+ regular map (flat), not compressed, 30x20 "});
    const struct {
        std::string name;
        unsigned bits;
        MapKind map;
        std::size_t width;
        std::size_t height;
    } cases[] = {{"a", 8, MapKind::affine, 32, 32}, {"b", 4, MapKind::screenBlocks, 64, 32}, {"c", 4, MapKind::flat, 30, 20}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const ArrayBackground background = readArraySource(text, "three.s", each.name);
        EXPECT_EQ(background.tiles.label, each.name + "Tiles");
        EXPECT_EQ(background.header.bits, each.bits);
        EXPECT_EQ(background.header.map, each.map);
        EXPECT_EQ(background.header.widthCells, each.width);
        EXPECT_EQ(background.header.heightCells, each.height);
        EXPECT_FALSE(background.header.tilesCompressed || background.header.mapCompressed ||
                     background.header.paletteCompressed);
    }
}

// Each array the header calls compressed is decoded, whichever format it is in.
TEST(ArraySource, CompressedArraysAreDecoded)
{
    const Bytes tiles{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    const Bytes map{5, 0, 5, 0, 5, 0, 6, 0};
    const Bytes palette{0x1F, 0, 0xE0, 0x03};
    auto bytesLine = [](const Bytes& bytes) {
        std::string line = "\t.byte ";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i != 0)
                line += ",";
            line += std::to_string(bytes[i]);
        }
        return line + "\n";
    };
    const std::string text = "@{{BLOCK(z)\n@\t+ palette 2 entries, huffman compressed\n"
                             "@\t+ 1 tiles lz77 compressed\n@\t+ regular map (flat), RLE compressed, 2x2\n@}}BLOCK(z)\n"
                             "zTiles:\n" + bytesLine(lz77Compressed(tiles)) + "zMap:\n" +
                             bytesLine(runLengthCompressed(map)) + "zPal:\n" + bytesLine(huffmanCompressed(palette, 8));
    const ArrayBackground background = readArraySource(text, "z.s", "");
    EXPECT_TRUE(background.header.tilesCompressed && background.header.mapCompressed &&
                background.header.paletteCompressed);
    EXPECT_EQ(background.tiles.bytes, tiles);
    EXPECT_EQ(background.map.bytes, map);
    EXPECT_EQ(background.palette.bytes, palette);
}

TEST(ArraySource, ElementsAreLittleEndianInTheirWidth)
{
    const std::string text = "/* a comment { 9 } */\nconst unsigned int xTiles[2] = {0x11223344, 4294967295u};\n"
                             "const u16 xMap[] = { 258, 0X0304, 017 };\nconst unsigned char xPal[1] = {255};\n";
    const ArrayBackground background = readArraySource(text, "x.c", "");
    EXPECT_EQ(background.tiles.bytes, (Bytes{0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(background.map.bytes, (Bytes{0x02, 0x01, 0x04, 0x03, 0x0F, 0x00}));
    EXPECT_EQ(background.palette.bytes, (Bytes{0xFF}));
    EXPECT_EQ(background.map.line, 3u);
}

} // namespace

} // namespace tileport
