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

// A converter's shared tile set and palette: NAMESharedTiles and NAMESharedPal under a header of
// their own, and maps that have neither.
TEST(ArraySource, MapTakesTheTileSetAndPaletteItShares)
{
    const auto shared = [](const std::string& name, const std::string& depth) {
        return "@{{BLOCK(" + name + ")\n@\t" + name + ", 8x16@" + depth + ", \n@\t+ lz77 compressed palette\n" +
               "@}}BLOCK(" + name + ")\n" + name + "Tiles:\n\t.word 0\n" + name + "Pal:\n\t.byte " +
               "0x10, 0x02, 0x00, 0x00, 0x00, 0x1F, 0x00\n";
    };
    const std::string text = shared("caveShared", "8") + shared("townShared", "4") +
                             "cave_1Map:\n\t.hword 1\ntown_1Map:\n\t.hword 2\ntown_2Map:\n\t.hword 3\n"
                             "town_2Tiles:\n\t.word 5\nlonePal:\n\t.hword 7\n";
    const struct {
        std::string name;
        std::string tiles;
        std::string palette;
        unsigned bits;
    } cases[] = {{"cave_1", "caveSharedTiles", "caveSharedPal", 8},
                 {"town_1", "townSharedTiles", "townSharedPal", 4},
                 {"town_2", "town_2Tiles", "townSharedPal", 4}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const ArrayBackground background = readArraySource(text, "world.s", each.name);
        EXPECT_EQ(background.tiles.label, each.tiles);
        EXPECT_EQ(background.palette.label, each.palette);
        EXPECT_EQ(background.palette.bytes, (Bytes{0x1F, 0x00}));
        EXPECT_EQ(background.header.bits, each.tiles == "town_2Tiles" ? std::nullopt : std::optional(each.bits));
    }
    EXPECT_THROW(static_cast<void>(readArraySource(text, "world.s", "caveShared")), ArraySourceError);
    EXPECT_EQ(readArrayPalette(text, "world.s", "lone").bytes, (Bytes{7, 0}));
    EXPECT_EQ(readArrayPalette(text, "world.s", "caveShared").bytes, (Bytes{0x1F, 0x00}));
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

// The text of an assembler source whose map is the lines given, under its label.
std::string withMapLines(const std::string& lines)
{
    return "bgTiles:\n\t.word 0\nbgMap:\n" + lines + "bgPal:\n\t.hword 0\n";
}

// What the source is refused with, or "" where it is read.
std::string refusal(const std::string& text, const std::string& file)
{
    try {
        static_cast<void>(readArraySource(text, file, ""));
    } catch (const ArraySourceError& error) {
        return error.what();
    }
    return "";
}

// .space (and .skip), .zero and .fill lay out bytes as GNU as does: .fill's value is 4 bytes
// little-endian and 4 zero bytes, of which each repeat takes the first `size`, at most 8.
TEST(ArraySource, RepeatedAndEightByteDataIsLaidOutAsTheAssemblerLaysItOut)
{
    const struct {
        std::string lines;
        Bytes bytes;
    } cases[] = {
        {"\t.space 3\n", {0, 0, 0}},
        {"\t.space 2, 0xAB\n\t.skip 1,7\n", {0xAB, 0xAB, 7}},
        {"\t.zero 4\n", {0, 0, 0, 0}},
        {"\t.fill 3\n", {0, 0, 0}},
        {"\t.fill 2, 2\n", {0, 0, 0, 0}},
        {"\t.fill 2, 3, 0x112233\n", {0x33, 0x22, 0x11, 0x33, 0x22, 0x11}},
        {"\t.fill 1, 8, 0x11223344\n", {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}},
        {"\t.fill 1, 12, 0x44\n", {0x44, 0, 0, 0, 0, 0, 0, 0}},
        {"\t.fill 1, 99999999999999999999999, 0x44\n", {0x44, 0, 0, 0, 0, 0, 0, 0}},
        {"\t.fill 15,2,0x7FFF\n", Bytes{0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF,
                                        0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F}},
        {"\t.fill 9, 0, 5\n\t.fill 0, 4, 5\n\t.space 0\n", {}},
        {"\t.quad 0x1122334455667788, 18446744073709551615\n",
         {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"\t.8byte 1\n", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"\t.hword 0x0201 @ a row\n\n\t.space 2 /* a gap */\n\t.byte 3\n", {1, 2, 0, 0, 3}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.lines);
        EXPECT_EQ(readArraySource(withMapLines(each.lines), "x.s", "").map.bytes, each.bytes);
    }
}

// What a build's assembler output puts around and between the data lines is read past.
TEST(ArraySource, LayoutBetweenAssemblerDataIsReadPast)
{
    const std::string text = "@ made by a converter\n\n"
                             "\t.section .rodata\n\t.align\t2\n"
                             "\t.global bgTiles\t\t@ 64 unsigned chars\n\t.hidden bgTiles\n\t.type bgTiles, %object\n"
                             "bgTiles:\n\t.word 0x11111111, 0x22222222\n\t.space 56\n\t.size bgTiles, .-bgTiles\n\n"
                             "\t.section .rodata\n\t.balign 4\n\t.global bgMap @ 8 unsigned chars\n"
                             "bgMap:\t.hword 0x0001\n\t.short 2 // two\n\t.2byte 3, 4\n\t.size\tbgMap, .-bgMap\n"
                             "\t.p2align 2\n\t.globl bgPal\n\t.type bgPal, %object\n"
                             "bgPal:\n\t.int 0x7FFF001F\n\t.long 1\n\t.fill 4, 2, 0x03E0\n\t.4byte 0\n\t.zero 4\n"
                             "bgPal_end:\n\t.byte 9\n\t.incbin \"other.bin\"\n";
    const ArrayBackground background = readArraySource(text, "x.s", "");
    Bytes tiles{0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22};
    tiles.resize(64, 0);
    EXPECT_EQ(background.tiles.bytes, tiles);
    EXPECT_EQ(background.map.bytes, (Bytes{1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(background.palette.bytes, (Bytes{0x1F, 0x00, 0xFF, 0x7F, 1, 0, 0, 0, 0xE0, 0x03, 0xE0, 0x03, 0xE0, 0x03,
                                               0xE0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A line under a label that is not data the reader reads is refused, never taken as the end of
// the array; every count is held to the most an array may hold before anything is taken.
TEST(ArraySource, AssemblerLinesThatAreNotReadAreRefused)
{
    const std::string limit = "33554432";
    const std::string tooMany = "x.s:4: bgMap would hold more than " + limit + " bytes, more than a GBA cartridge holds";
    const std::pair<std::string, std::string> cases[] = {
        {"\t.incbin \"bg.map.bin\"\n",
         "x.s:4: bgMap includes the file bg.map.bin (.incbin), which is not read through a source: give it as a file of "
         "a group"},
        {"\t.hword 1\n\t.incbin \"maps/bg.bin\", 4, 8\n",
         "x.s:5: bgMap includes the file maps/bg.bin (.incbin), which is not read through a source: give it as a file "
         "of a group"},
        {"\t.ascii \"abc\"\n", "x.s:4: a line of bgMap is not data that is read: '.ascii \"abc\"'"},
        {"\t.hword 1\n\tbx lr\n", "x.s:5: a line of bgMap is not data that is read: 'bx lr'"},
        {"\t.space 99999999999\n", tooMany},
        {"\t.space 999999999999999999999999\n", tooMany},
        {"\t.fill 99999999999, 8, 1\n", tooMany},
        {"\t.zero 33554433\n", tooMany},
        {"\t.space 33554430\n\t.hword 1\n\t.byte 1\n", "x.s:6: bgMap would hold more than " + limit +
                                                         " bytes, more than a GBA cartridge holds"},
        {"\t.space 4, 256\n", "x.s:4: the value of the .space under bgMap does not fit in 8 bits: '256'"},
        {"\t.fill 1, 4, 0x100000000\n", "x.s:4: the value of the .fill under bgMap does not fit in 32 bits: '0x100000000'"},
        {"\t.space GAP\n", "x.s:4: the .space under bgMap is not of numbers: '.space GAP'"},
        {"\t.zero 1, 2\n", "x.s:4: the .zero under bgMap is not of numbers: '.zero 1, 2'"},
        {"\t.fill 1,2,3,4\n", "x.s:4: the .fill under bgMap is not of numbers: '.fill 1,2,3,4'"},
        {"\t.space\n", "x.s:4: the .space under bgMap is not of numbers: '.space'"},
        {"\t.quad 0x10000000000000000\n", "x.s:4: an element of bgMap is not a number: '0x10000000000000000'"},
        {"\t.hword 1\n\t.align 2\n\t.space 2\n", "x.s:6: data outside an array labelled NAMETiles, NAMEMap or NAMEPal"},
    };
    for (const auto& [lines, message] : cases) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(refusal(withMapLines(lines), "x.s"), message);
    }
    // Exactly the most an array may hold is read.
    EXPECT_EQ(readArraySource(withMapLines("\t.space 33554430\n\t.hword 1\n"), "x.s", "").map.bytes.size(),
              std::size_t{32} << 20);
}

// A header's "compressed" is a word of its own, not after "not": "uncompressed" tiles whose
// first bytes would be a run-length stream are kept as they are.
TEST(ArraySource, OnlyTheWordCompressedSaysCompressed)
{
    Bytes tiles{0x30, 0x20, 0x00, 0x00, 0x9D, 0x11};
    tiles.resize(32, 0x22);
    const struct {
        std::string line;
        bool compressed;
    } cases[] = {
        {"+ 1 tiles uncompressed", false},        {"+ 1 tiles not compressed", false},
        {"+ 1 tiles, non-compressed", false},     {"+ 1 tiles (t|f reduced) uncompressed,", false},
        {"+ 1 tiles RLE compressed", true},       {"+ 1 tiles (t|f reduced) compressed", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.line);
        std::string text = "//{{BLOCK(bg)\n//\t" + each.line + "\n//}}BLOCK(bg)\nconst unsigned char bgTiles[32] = {";
        for (const std::uint8_t byte : tiles)
            text += std::to_string(byte) + ",";
        text += "};\nconst unsigned short bgMap[1] = {0};\nconst unsigned short bgPal[1] = {0};\n";
        const ArrayBackground background = readArraySource(text, "x.c", "");
        EXPECT_EQ(background.header.tilesCompressed, each.compressed);
        EXPECT_EQ(background.tiles.bytes, each.compressed ? Bytes(32, 0x11) : tiles);
    }
}

} // namespace

} // namespace tileport
