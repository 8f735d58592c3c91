// A game's build output read as it is: a background's C or assembler arrays, with what the
// converter's header comment says, and files compressed in the GBA BIOS's formats. Each is
// checked against the same background given as three plain files.

#include "tests/support/arraySources.hpp"
#include "tests/support/biosCompressors.hpp"
#include "tests/support/viewTest.hpp"

#include <filesystem>

namespace tileport {

namespace {

using ArraySources = ViewTest;

const std::vector<std::string> flatHeader{"bg, 16x16@4, ", "+ palette 32 entries, not compressed",
                                          "+ 513 tiles not compressed", "+ regular map (flat), not compressed, 2x2 "};

std::vector<SourceArray> arraysOf(const std::string& name, const HandMadeGroup& group, unsigned tileWidth,
                                  unsigned entryWidth, bool hexadecimal = true)
{
    return {{name + "Tiles", group.tiles, tileWidth, hexadecimal},
            {name + "Map", group.map, entryWidth, hexadecimal},
            {name + "Pal", group.palettes, entryWidth, hexadecimal}};
}

class Arrays : public ArraySources {
protected:
    // Draws the source with the options and expects the picture the plain group gives with its own.
    void expectSamePicture(const std::string& source, std::vector<std::string> options,
                           std::vector<std::string> groupOptions) const
    {
        SCOPED_TRACE(source);
        groupOptions.insert(groupOptions.end(), {"gba", "expected.png"});
        const RunResult plain = view(groupOptions);
        EXPECT_EQ(plain.exitStatus, 0) << plain.errors;
        const Bytes expected = folder.read("expected.png");
        options.insert(options.end(), {"--layout", "gba", source, "drawn.png"});
        const RunResult drawn = view(options);
        EXPECT_EQ(drawn.exitStatus, 0) << drawn.errors;
        EXPECT_EQ(drawn.output + drawn.errors, "");
        EXPECT_EQ(folder.read("drawn.png"), expected);
    }

    // Refused with the message, status 1, and no picture written.
    void expectRefused(const std::vector<std::string>& arguments, const std::string& message) const
    {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, message);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / arguments.back()));
    }
};

TEST_F(Arrays, EveryWidthAndBaseOfElementDrawsTheGroup)
{
    writeGroup("gba", gbaGroup());
    const struct {
        SourceSyntax syntax;
        const char* file;
        unsigned tileWidth;
        unsigned entryWidth;
        bool hexadecimal;
    } cases[] = {
        {SourceSyntax::c, "ints.c", 4, 2, true},      {SourceSyntax::c, "chars.h", 1, 1, false},
        {SourceSyntax::assembler, "words.s", 4, 4, true}, {SourceSyntax::assembler, "bytes.s", 1, 2, false},
        {SourceSyntax::c, "lines.c", 4, 2, true},
    };
    for (const auto& each : cases) {
        std::string text = arraySource(each.syntax, "bg", flatHeader,
                                       arraysOf("bg", gbaGroup(), each.tileWidth, each.entryWidth, each.hexadecimal));
        // As a Windows editor saves it.
        if (std::string(each.file) == "lines.c") {
            std::string crlf;
            for (const char c : text)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = crlf;
        }
        folder.write(each.file, textBytes(text));
        expectSamePicture(each.file, {"--width", "2"}, {"--layout", "gba", "--width", "2"});
    }
}

// The header's map size and screen blocks are the defaults; an option that contradicts them is refused.
TEST_F(Arrays, HeaderSaysTheShape)
{
    HandMadeGroup group = gbaGroup();
    group.map.assign(64 * 32 * 2, 0);
    for (std::size_t i = 0; i < 64 * 32; i += 7)
        group.map[2 * i] = 1;
    group.map[2 * 1024 + 1] = 0x12; // the first cell of the second block: tile 512, palette 1
    writeGroup("gba", group);
    const std::vector<std::string> blocksHeader{"wide, 512x256@4, ", "+ regular map (in SBBs), not compressed, 64x32 "};
    folder.write("wide.s", textBytes(arraySource(SourceSyntax::assembler, "wide", blocksHeader, arraysOf("wide", group, 4, 2))));
    expectSamePicture("wide.s", {}, {"--layout", "gba", "--width", "64", "--blocks"});
    expectSamePicture("wide.s", {"--width", "64", "--blocks"}, {"--layout", "gba", "--width", "64", "--blocks"});
    // The ROM image too, in one command from the build's output.
    const RunResult fromArrays = view({"--rom", "--layout", "gba", "wide.s", "wide.wsc"});
    const RunResult fromFiles = view({"--rom", "--layout", "gba", "--width", "64", "--blocks", "gba", "gba.wsc"});
    EXPECT_EQ(fromArrays.exitStatus, 0) << fromArrays.errors;
    EXPECT_EQ(fromFiles.exitStatus, 0) << fromFiles.errors;
    EXPECT_EQ(folder.read("wide.wsc"), folder.read("gba.wsc"));
    expectRefused({"--layout", "gba", "--width", "32", "wide.s", "out.png"},
                  "tileview: --width 32 contradicts the header of wide.s, which says a map of 64 x 32 cells\n");

    std::vector<std::string> flat = blocksHeader;
    flat[1] = "+ regular map (flat), not compressed, 64x32 ";
    folder.write("flat.c", textBytes(arraySource(SourceSyntax::c, "flat", flat, arraysOf("flat", group, 4, 2))));
    expectSamePicture("flat.c", {}, {"--layout", "gba", "--width", "64"});
    expectRefused({"--layout", "gba", "--blocks", "--width", "64", "flat.c", "out.png"},
                  "tileview: --blocks contradicts the header of flat.c, which says a regular map (flat)\n");
}

// A header's map width has the bounds --width has. Past them every tool refuses the source,
// naming it and the size, with status 1 and nothing written, before any arithmetic on the width;
// at the bound the width is taken, a row of its screen blocks counted in full.
TEST_F(Arrays, HeaderWidthHasTheBoundsOfTheOption)
{
    const HandMadeGroup group = gbaGroup();
    writeGroup("wsc", wscGroup());
    const struct {
        const char* file;
        const char* header;
        const char* size;
    } sources[] = {
        // 2^59: a multiple of 32 whose row of screen blocks, 32 times as many entries, wraps to 0.
        {"blocks.c", "+ regular map (in SBBs), not compressed, 576460752303423488x1", "576460752303423488 x 1"},
        {"flat.s", "+ regular map (flat), not compressed, 65537x2", "65537 x 2"},
        {"affine.c", "+ affine map, not compressed, 18446744073709551615x1", "18446744073709551615 x 1"},
    };
    for (const auto& source : sources) {
        const SourceSyntax syntax = std::string(source.file).ends_with(".s") ? SourceSyntax::assembler : SourceSyntax::c;
        folder.write(source.file, textBytes(arraySource(syntax, "bg", {source.header},
                                                        arraysOf("bg", group, 4, 2))));
        const std::vector<std::string> before = folder.names();
        const std::string refusal = std::string(" the header of ") + source.file + " says a map of " + source.size +
                                    " cells: ";
        const std::pair<RunResult, std::string> runs[] = {
            {conv({source.file, "out"}), "tileconv:" + refusal + "tileconv"},
            {view({"--info", source.file}), "tileview:" + refusal + "tileview"},
            {view({"--layout", "gba", source.file, "out.png"}), "tileview:" + refusal + "tileview"},
            {view({"--rom", "--layout", "gba", source.file, "out.wsc"}), "tileview:" + refusal + "tileview"},
            {view({"--compare", source.file, "wsc"}), "tileview:" + refusal + "tileview"},
        };
        for (const auto& [result, start] : runs) {
            SCOPED_TRACE(start);
            EXPECT_EQ(result.signal, 0);
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.output, "");
            EXPECT_EQ(result.errors, start + " takes maps 1 to 65536 cells wide, as --width does\n");
        }
        EXPECT_EQ(folder.names(), before);
    }
    folder.write("widest.c", textBytes(arraySource(SourceSyntax::c, "bg",
                                                   {"bg, 16x16@4, ", "+ regular map (in SBBs), not compressed, 65536x1"},
                                                   arraysOf("bg", group, 4, 2))));
    const std::string notWhole = "widest.c:bgMap holds 4 entries, not whole rows of screen blocks: at a width of 65536 "
                                 "cells a row is 2048 blocks of 32 x 32 cells, 2097152 entries\n";
    EXPECT_EQ(conv({"widest.c", "out"}).errors, "tileconv: " + notWhole);
    expectRefused({"--layout", "gba", "widest.c", "out.png"}, "tileview: " + notWhole);
}

TEST_F(Arrays, CompressedArraysAndFilesAreDecodedFirst)
{
    const HandMadeGroup group = gbaGroup();
    writeGroup("gba", group);
    const std::vector<std::string> header{"bg, 16x16@4, ", "+ palette 32 entries, huffman compressed",
                                          "+ 513 tiles lz77 compressed", "+ regular map (flat), RLE compressed, 2x2 "};
    folder.write("packed.s", textBytes(arraySource(SourceSyntax::assembler, "bg", header,
                                                   {{"bgTiles", lz77Compressed(group.tiles), 1},
                                                    {"bgMap", runLengthCompressed(group.map), 1},
                                                    {"bgPal", huffmanCompressed(group.palettes, 4), 1}})));
    expectSamePicture("packed.s", {}, {"--layout", "gba", "--width", "2"});

    writeGroup("packed", {lz77Compressed(group.map), huffmanCompressed(group.tiles, 8), runLengthCompressed(group.palettes)});
    expectSamePicture("packed", {"--width", "2", "--compressed"}, {"--layout", "gba", "--width", "2"});
    writeGroup("mapOnly", {runLengthCompressed(group.map), group.tiles, group.palettes});
    expectSamePicture("mapOnly", {"--width", "2", "--compressed", "map"}, {"--layout", "gba", "--width", "2"});
    writeGroup("twoOf", {group.map, lz77Compressed(group.tiles), huffmanCompressed(group.palettes, 4)});
    expectSamePicture("twoOf", {"--width", "2", "--compressed=tiles,palette"}, {"--layout", "gba", "--width", "2"});
}

TEST_F(Arrays, BrokenStreamIsRefusedWithItsOffset)
{
    const HandMadeGroup group = gbaGroup();
    Bytes cut = lz77Compressed(group.map);
    cut.pop_back();
    writeGroup("cut", {cut, group.tiles, group.palettes});
    expectRefused({"--layout", "gba", "--width", "2", "--compressed=map", "cut", "out.png"},
                  "tileview: cannot decode cut.map at byte " + std::to_string(cut.size()) + ": the data ends early\n");
    writeGroup("plain", group);
    expectRefused({"--layout", "gba", "--width", "2", "--compressed", "plain", "out.png"},
                  "tileview: cannot decode plain.map at byte 0: no compression of type 0x01 (0x10 LZ77, 0x24 or "
                  "0x28 Huffman, 0x30 run length)\n");
    folder.write("far.c", textBytes("//{{BLOCK(bg)\n//\t+ regular map (flat), lz77 compressed, 2x2\n//}}BLOCK(bg)\n"
                                    "const unsigned char bgTiles[1]={0};\n"
                                    "const unsigned char bgMap[8]=\n{0x10,0x04,0x00,0x00,0x40,0x61,0x00,0x01};\n"
                                    "const unsigned char bgPal[2]={0,0};\n"));
    expectRefused({"--layout", "gba", "far.c", "out.png"},
                  "tileview: far.c:5: cannot decode bgMap at byte 6: a copy from 2 bytes back reaches before the start\n");
}

TEST_F(Arrays, BadSourcesAreRefusedNamingTheFileAndLine)
{
    const std::string tilesAndPal = "const unsigned short bgTiles[2] = { 1, 2 };\nconst unsigned short bgPal[1] = {0};\n";
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"noPal.s", "bgTiles:\n\t.word 0\nbgMap:\n\t.hword 1\n", "noPal.s: no array labelled bgPal (a palette kept elsewhere is given with --palette SOURCE[:NAME] or FILE)"},
        {"none.c", "int x[2] = {1, 2};\n", "none.c: no arrays labelled NAMETiles, NAMEMap and NAMEPal"},
        {"word.c", tilesAndPal + "const unsigned short bgMap[3] =\n{\n\t0x12, foo, 3\n};\n",
         "word.c:5: an element of bgMap is not a number: 'foo'"},
        {"long.c", tilesAndPal + "const unsigned short bgMap[2] = {1, 2, 3};\n", "long.c:3: bgMap holds 3 elements but says 2"},
        {"short.s", "\t.global bgMap @ 8 unsigned chars\nbgMap:\n\t.hword 1, 2, 3\nbgTiles:\n\t.word 0\nbgPal:\n\t.hword 0\n",
         "short.s:2: bgMap holds 3 elements but says 4"},
        {"wide.s", "bgMap:\n\t.hword 1\n\t.byte 2, 256\n", "wide.s:3: an element of bgMap does not fit in 8 bits: '256'"},
        {"loose.s", "\t.hword 1\n", "loose.s:1: data outside an array labelled NAMETiles, NAMEMap or NAMEPal"},
        {"twice.s", "bgMap:\n\t.hword 1\nbgMap:\n\t.hword 2\n", "twice.s:3: bgMap is defined twice (first at line 1)"},
        {"two.s", "aTiles:\naMap:\naPal:\nbTiles:\nbMap:\nbPal:\n", "two.s holds 2 backgrounds (a, b): choose one as two.s:NAME"},
        {"missing.c", "", "cannot read missing.c: No such file or directory"},
    };
    for (const auto& [file, text, message] : cases) {
        if (!text.empty())
            folder.write(file, textBytes(text));
        expectRefused({"--layout", "gba", file, "out.png"}, "tileview: " + message + "\n");
    }
}

TEST_F(Arrays, NameChoosesOneOfSeveralBackgrounds)
{
    HandMadeGroup other = gbaGroup();
    other.map = wordBytes({0x1001, 0x0001, 0x0000, 0x0C01});
    writeGroup("gba", other);
    std::vector<SourceArray> both = arraysOf("first", gbaGroup(), 4, 2);
    const std::vector<SourceArray> second = arraysOf("second", other, 4, 2);
    both.insert(both.end(), second.begin(), second.end());
    folder.write("both.s", textBytes(arraySource(SourceSyntax::assembler, "both", {}, both)));
    expectSamePicture("both.s:second", {"--width", "2"}, {"--layout", "gba", "--width", "2"});
    expectRefused({"--layout", "gba", "both.s:third", "out.png"},
                  "tileview: both.s: no array labelled thirdMap: its backgrounds are first, second\n");
}

TEST_F(Arrays, InfoSaysWhatTheGroupIs)
{
    HandMadeGroup group = gbaGroup();
    group.palettes.resize(group.palettes.size() + 2);
    writeGroup("gba", group);
    folder.write("bg.c", textBytes(arraySource(SourceSyntax::c, "bg", flatHeader, arraysOf("bg", gbaGroup(), 4, 2))));
    const std::string facts = "highest tile named: 512 read as gba, 1 read as wsc\n"
                              "highest palette named: 1 read as gba, 13 read as wsc\n"
                              "tiles past 511 named: yes read as gba, no read as wsc\n"
                              "palettes named read as gba: 0 1\n"
                              "palettes named read as wsc: 0 6 10 13\n"
                              "tiles look 8-bit: no\n"
                              "widths the map allows: 1, 2, 4\n"
                              "whole 32 x 32-cell screen blocks: no\n";
    // Tile 1, in three of its flips, and tile 512: two tiles once merged.
    // Merged, the palette file ends with the highest palette the map names.
    const auto needs = [](const std::string& palettes) {
        return "tileconv writes: " + palettes + ", 513 tiles\ntileconv --dedupe writes: 2 palettes, 2 tiles\n"
               "tiles of more than 15 colours: none\n";
    };
    const RunResult plain = view({"--info", "--width", "2", "gba"});
    EXPECT_EQ(plain.output, "map file: gba.map, 8 bytes, 4 entries\n"
                            "tile file: gba.raw, 16416 bytes, 513 tiles read as 4-bit, 256 tiles read as 8-bit\n"
                            "palette file: gba.pal, 66 bytes, 33 colours, 3 palettes of 16\n" +
                                facts + "shape read: 2 cells wide, in rows\nlayout: reads as gba, not as wsc\n" +
                                needs("3 palettes"));
    EXPECT_EQ(plain.errors, "");
    EXPECT_EQ(plain.exitStatus, 0);
    const RunResult arrays = view({"--info", "bg.c"});
    EXPECT_EQ(arrays.output, "map file: bg.c:bgMap, 8 bytes, 4 entries\n"
                             "tile file: bg.c:bgTiles, 16416 bytes, 513 tiles read as 4-bit, 256 tiles read as 8-bit\n"
                             "palette file: bg.c:bgPal, 64 bytes, 32 colours, 2 palettes of 16\n" +
                                 facts +
                                 "shape read: 2 cells wide, in rows\nlayout: reads as gba, not as wsc\n" +
                                 needs("2 palettes") +
                                 "header bit depth: 4\nheader map: regular map (flat)\nheader map size: 2 x 2 cells\n"
                                 "header compressed: none\n"
                                 "header line: bg, 16x16@4,\nheader line: + palette 32 entries, not compressed\n"
                                 "header line: + 513 tiles not compressed\n"
                                 "header line: + regular map (flat), not compressed, 2x2\n");
    EXPECT_EQ(arrays.errors, "");
    EXPECT_EQ(arrays.exitStatus, 0);

    // The 4-bit tiles the map names are the first half of those held: 8-bit tiles read as 4-bit.
    writeGroup("eight", {wordBytes({0x0001, 0x0002, 0x0003, 0x0000}), Bytes(8 * 32, 0x11), Bytes(512, 0)});
    const RunResult eight = view({"--info", "eight"});
    EXPECT_NE(eight.output.find("\ntiles look 8-bit: yes, read as gba the map names only the first half of the "
                                "4-bit tiles\n"),
              std::string::npos)
        << eight.output;
    writeGroup("eight", {wordBytes({0x0001, 0x0004, 0x0003, 0x0000}), Bytes(8 * 32, 0x11), Bytes(512, 0)});
    EXPECT_NE(view({"--info", "eight"}).output.find("\ntiles look 8-bit: no\n"), std::string::npos);
    // Not whole 64-byte tiles: not 8-bit, as a picture's note says.
    writeGroup("eight", {wordBytes({0x0001, 0x0002, 0x0003, 0x0000}), Bytes(9 * 32, 0x11), Bytes(512, 0)});
    EXPECT_NE(view({"--info", "eight"}).output.find("\ntiles look 8-bit: no\n"), std::string::npos);
    // A width the map is not whole rows of does not hide which layout it reads as.
    EXPECT_NE(view({"--info", "gba"}).output.find("\nshape read: 32 cells wide, in rows (gba.map holds 4 entries, "
                                                 "not a multiple of the width of 32 cells)\n"
                                                 "layout: reads as gba, not as wsc\n"),
              std::string::npos);
    EXPECT_EQ(view({"--info", "nothing"}).errors, "tileview: cannot read nothing.map: No such file or directory\n");
}

TEST_F(Arrays, InfoCommandLinesAreChecked)
{
    expectViewRefuses({
        {{"--info"}, "expected a group name, got 0 operands"},
        {{"--info", "a", "b"}, "expected a group name, got 2 operands"},
        {{"--info", "--layout", "gba", "a"}, "--layout does not go with --info: both layouts are tried"},
        {{"--info", "--rom", "a"}, "--rom does not go with --info"},
        {{"--info=x", "a"}, "option '--info' takes no value"},
        {{"--info", "--bits", "8", "a"}, "--bits does not go with --info"},
        {{"--info", "--palettes", "4", "a"}, "--palettes does not go with --info"},
        {{"--compressed=map,pal", "--layout", "gba", "a", "b.png"},
         "--compressed takes map, tiles and palette, separated by commas, not 'map,pal'"},
    });
}

// A background of each tile depth and map kind, as an assembler source whose header says which,
// and as three files with the options that say it.
struct StoredBackground {
    std::string name;
    HandMadeGroup group;
    std::vector<std::string> header;
    std::vector<std::string> options; // for the plain files
};

std::vector<StoredBackground> storedBackgrounds()
{
    // 8-bit tiles up to tile 600: past what 4-bit tiles of the same bytes would be.
    Bytes eightBitTiles(601 * 64, 0);
    for (std::size_t i = 0; i < 64; ++i) {
        eightBitTiles[64 + i] = static_cast<std::uint8_t>(1 + i % 5);
        eightBitTiles[600 * 64 + i] = static_cast<std::uint8_t>(i % 3 == 0 ? 2 : 5);
    }
    Bytes palette(256 * 2, 0);
    for (std::size_t i = 0; i < 6; ++i)
        palette[2 * i] = static_cast<std::uint8_t>(0x1F - 3 * i);
    Bytes affineMap(16 * 16, 0);
    affineMap[17] = 1;
    affineMap[40] = 200;
    Bytes affineTiles(201 * 64, 0);
    std::copy(eightBitTiles.begin(), eightBitTiles.begin() + 2 * 64, affineTiles.begin());
    for (std::size_t i = 0; i < 64; i += 3)
        affineTiles[200 * 64 + i] = 4;
    return {
        {"four", gbaGroup(), flatHeader, {"--width", "2"}},
        {"eight", {wordBytes({0x0001, 0x0400, 0x2258, 0x0000}), eightBitTiles, palette},
         {"eight, 16x16@8, ", "+ regular map (flat), not compressed, 2x2"}, {"--bits", "8", "--width", "2"}},
        {"affine", {affineMap, affineTiles, palette}, {"affine, 128x128@8, ", "+ affine map, not compressed, 16x16"},
         {"--affine"}},
    };
}

void writeSource(const ScratchFolder& folder, const StoredBackground& each)
{
    const unsigned entryWidth = each.name == "affine" ? 1 : 2;
    folder.write(each.name + ".s", textBytes(arraySource(SourceSyntax::assembler, each.name, each.header,
                                                         {{each.name + "Tiles", each.group.tiles, 4},
                                                          {each.name + "Map", each.group.map, entryWidth},
                                                          {each.name + "Pal", each.group.palettes, 2}})));
}

// tileconv writes from arrays what it writes from the same background's files, with the
// header's bit depth and map kind as its defaults.
TEST_F(Arrays, TileconvConvertsArraysAsTheirFiles)
{
    const std::vector<StoredBackground> cases = storedBackgrounds();
    const HandMadeGroup& regular = cases[1].group;
    std::filesystem::create_directory(folder.path() / "out");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        writeGroup(each.name, each.group);
        writeSource(folder, each);
        std::vector<std::string> plain = each.options;
        plain.insert(plain.end(), {each.name, "out/plain"});
        const RunResult fromFiles = conv(plain);
        ASSERT_EQ(fromFiles.exitStatus, 0) << fromFiles.errors;
        const RunResult fromArrays = conv({each.name + ".s", "out/" + each.name});
        EXPECT_EQ(fromArrays.output + fromArrays.errors, "");
        EXPECT_EQ(fromArrays.exitStatus, 0);
        for (const char* suffix : {".map", ".raw", ".pal"})
            EXPECT_EQ(folder.read("out/" + each.name + suffix), folder.read(std::string("out/plain") + suffix)) << suffix;
    }
    // Compressed files, decoded first: the same files again; a broken one, nothing written.
    writeGroup("packed", {lz77Compressed(regular.map), runLengthCompressed(regular.tiles), regular.palettes});
    const RunResult packed = conv({"--bits", "8", "--width", "2", "--compressed", "map,tiles", "packed", "out/packed"});
    EXPECT_EQ(packed.output + packed.errors, "");
    for (const char* suffix : {".map", ".raw", ".pal"})
        EXPECT_EQ(folder.read(std::string("out/packed") + suffix), folder.read(std::string("out/eight") + suffix))
            << suffix;
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals{
        {{"--bits", "8", "--compressed=palette", "packed", "out/x"},
         "cannot decode packed.pal at byte 0: no compression of type 0x1F (0x10 LZ77, 0x24 or 0x28 Huffman, 0x30 run "
         "length)"},
        {{"--bits", "4", "eight.s", "out/x"}, "--bits 4 contradicts the header of eight.s, which says 8-bit tiles"},
        {{"--affine", "eight.s", "out/x"}, "--affine contradicts the header of eight.s, which says a regular map (flat)"},
        {{"--width", "4", "affine.s", "out/x"}, "--width 4 contradicts the header of affine.s, which says a map of 16 x 16 cells"},
        {{"--blocks", "four.s", "out/x"}, "--blocks contradicts the header of four.s, which says a regular map (flat)"},
    };
    for (const auto& [arguments, message] : refusals) {
        SCOPED_TRACE(message);
        const RunResult refused = conv(arguments);
        EXPECT_EQ(refused.errors, "tileconv: " + message + "\n");
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "out/x.map"));
    }
}

// tileview reads an 8-bit or affine source as its header says, with no --bits or --affine: the
// picture and ROM image of its files given those options, the screen of tileconv's conversion.
TEST_F(Arrays, TileviewReadsTheHeadersTileDepthAndMapKind)
{
    std::filesystem::create_directory(folder.path() / "out");
    for (const StoredBackground& each : storedBackgrounds()) {
        writeSource(folder, each);
        if (each.name == "four")
            continue;
        SCOPED_TRACE(each.name);
        writeGroup(each.name, each.group);
        writeGroup("gba", each.group);
        expectSamePicture(each.name + ".s", {}, [&] {
            std::vector<std::string> plain{"--layout", "gba"};
            plain.insert(plain.end(), each.options.begin(), each.options.end());
            return plain;
        }());
        const RunResult converted = conv({each.name + ".s", "out/" + each.name});
        ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
        const RunResult compared = view({"--compare", "-v", each.name + ".s", "out/" + each.name});
        EXPECT_EQ(compared.output, each.name + ".s and out/" + each.name + " show the same screen (" +
                                       (each.name == "affine" ? "256" : "4") + " cells)\n");
        EXPECT_EQ(compared.errors, "");
        EXPECT_EQ(compared.exitStatus, 0);

        const RunResult fromSource = view({"--rom", "--layout", "gba", each.name + ".s", "source.wsc"});
        std::vector<std::string> plain{"--rom", "--layout", "gba"};
        plain.insert(plain.end(), each.options.begin(), each.options.end());
        plain.insert(plain.end(), {each.name, "files.wsc"});
        const RunResult fromFiles = view(plain);
        const RunResult fromConversion =
            view({"--rom", "--width", each.name == "affine" ? "16" : "2", "out/" + each.name, "converted.wsc"});
        for (const RunResult* result : {&fromSource, &fromFiles, &fromConversion}) {
            EXPECT_EQ(result->output + result->errors, "");
            EXPECT_EQ(result->exitStatus, 0);
        }
        EXPECT_EQ(folder.read("source.wsc"), folder.read("files.wsc"));
        EXPECT_EQ(folder.read("source.wsc"), folder.read("converted.wsc"));
    }
    expectRefused({"--layout", "gba", "--bits", "4", "eight.s", "out.png"},
                  "tileview: --bits 4 contradicts the header of eight.s, which says 8-bit tiles\n");
    expectRefused({"--layout", "gba", "--affine", "eight.s", "out.png"},
                  "tileview: --affine contradicts the header of eight.s, which says a regular map (flat)\n");
    expectRefused({"--layout", "gba", "--affine", "four.s", "out.png"},
                  "tileview: --affine contradicts the header of four.s, which says 4-bit tiles\n");
    expectRefused({"--compare", "--bits", "4", "affine.s", "out/affine"},
                  "tileview: --bits 4 contradicts the header of affine.s, which says 8-bit tiles\n");
    expectRefused({"--rom", "eight.s", "out.wsc"},
                  "tileview: the header of eight.s says 8-bit tiles, of Game Boy Advance files, not WonderSwan "
                  "Color ones\n");
}

// --info reads an 8-bit or affine source as its header says.
TEST_F(Arrays, InfoReadsTheHeadersTileDepthAndMapKind)
{
    for (const StoredBackground& each : storedBackgrounds())
        writeSource(folder, each);
    const RunResult affine = view({"--info", "affine.s"});
    EXPECT_EQ(affine.output.substr(0, affine.output.find("header bit depth")),
              "map file: affine.s:affineMap, 256 bytes, 256 entries of one byte (an affine map)\n"
              "tile file: affine.s:affineTiles, 12864 bytes, 402 tiles read as 4-bit, 201 tiles read as 8-bit\n"
              "palette file: affine.s:affinePal, 512 bytes, 256 colours, 16 palettes of 16\n"
              "highest tile named: 200 read as an affine map\n"
              "tiles past 511 named: no, an affine map names tiles 0 to 255\n"
              "palettes named: none, an affine map's 8-bit tiles take one palette of 256 colours\n"
              "widths the map allows: 1, 2, 4, 8, 16, 32, 64, 128, 256\n"
              "whole 32 x 32-cell screen blocks: no, an affine map is stored in rows\n"
              "shape read: 16 cells wide, in rows\n"
              "layout: an affine map, of Game Boy Advance files: reads as gba\n"
              "tileconv writes: 1 palette, 201 tiles\n"
              "tileconv --dedupe writes: 1 palette, 3 tiles\n"
              "tiles of more than 15 colours: none\n");
    EXPECT_EQ(affine.exitStatus, 0);
    // Of no square's size and with no size in the header, an affine map has no shape to read.
    folder.write("odd.s", textBytes(arraySource(SourceSyntax::assembler, "odd", {"odd, 8x8@8, ", "+ affine map"},
                                                {{"oddTiles", Bytes(128, 0), 4},
                                                 {"oddMap", Bytes{1, 0, 0, 0, 0}, 1},
                                                 {"oddPal", Bytes(32, 0), 2}})));
    const RunResult odd = view({"--info", "odd.s"});
    EXPECT_NE(odd.output.find("\nshape read: none (odd.s:oddMap holds 5 entries, not a square affine screen of 16, "
                              "32, 64 or 128 cells a side: give its --width)\n"
                              "layout: an affine map, of Game Boy Advance files: reads as gba\n"),
              std::string::npos)
        << odd.output;
    EXPECT_EQ(odd.exitStatus, 0);
    // 8-bit tiles ignore the entries' palette bits: palette 5 of a file of one palette is drawn.
    folder.write("eight.c", textBytes(arraySource(SourceSyntax::c, "eight", {"eight, 16x8@8, "},
                                                  {{"eightTiles", Bytes(128, 0), 4},
                                                   {"eightMap", wordBytes({0x5001, 0x0000}), 2},
                                                   {"eightPal", Bytes(32, 0), 2}})));
    const RunResult eight = view({"--info", "--width", "2", "eight.c"});
    EXPECT_NE(eight.output.find("\ntiles look 8-bit: yes, read as gba the map names only the first half of the "
                                "4-bit tiles\n"),
              std::string::npos)
        << eight.output;
    EXPECT_NE(eight.output.find("\nlayout: reads as gba, not as wsc\n"), std::string::npos) << eight.output;
}

// .space, .zero and .fill are the bytes they stand for: the source converts as the files of
// those bytes do. Not whole: the tile of a .space that ended the array would be missing, and
// 30 of the palette's 64 bytes.
TEST_F(Arrays, RepeatedDataConvertsAsItsBytes)
{
    HandMadeGroup group = gbaGroup();
    group.tiles.resize(group.tiles.size() + 32, 0);
    for (std::size_t i = 20; i < 32; ++i)
        group.palettes[2 * i] = 0x34, group.palettes[2 * i + 1] = 0x12;
    writeGroup("gba", group);
    const HandMadeGroup given = gbaGroup();
    std::string text = arraySource(SourceSyntax::assembler, "bg", flatHeader, {{"bgTiles", given.tiles, 4}});
    text.insert(text.find("\t.size\tbgTiles"), "\t.space 32\n");
    text.replace(text.find("@ 16416 unsigned chars"), 22, "@ 16448 unsigned chars");
    text += "bgMap:\n\t.hword 0x0001, 0x1401, 0x0C01, 0x1A00\n"
            "bgPal:\n\t.hword 0x0000, 0x001F, 0x03E0, 0x7C00\n\t.zero 24\n"
            "\t.hword 0x4210, 0x03FF, 0x7FE0, 0x7C1F\n\t.fill 12,2,0x1234\n";
    folder.write("filled.s", textBytes(text));
    std::filesystem::create_directory(folder.path() / "out");
    const RunResult fromFiles = conv({"--width", "2", "gba", "out/plain"});
    ASSERT_EQ(fromFiles.exitStatus, 0) << fromFiles.errors;
    const RunResult fromSource = conv({"filled.s", "out/filled"});
    EXPECT_EQ(fromSource.output + fromSource.errors, "");
    EXPECT_EQ(fromSource.exitStatus, 0);
    for (const char* suffix : {".map", ".raw", ".pal"})
        EXPECT_EQ(folder.read(std::string("out/filled") + suffix), folder.read(std::string("out/plain") + suffix))
            << suffix;
}

// Data the reader does not read, under a background's label, is refused with the file and
// line, and nothing is written.
TEST_F(Arrays, DataThatIsNotReadIsRefused)
{
    const std::string rest = "bgMap:\n\t.hword 1\nbgPal:\n\t.hword 0\n";
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"incbin.s", "\t.section .rodata\n\t.align 2\nbgTiles:\n\t.incbin \"bg.img.bin\"\n" + rest,
         "incbin.s:4: bgTiles includes the file bg.img.bin (.incbin), which is not read through a source: give it as "
         "a file of a group"},
        {"ascii.s", "bgTiles:\n\t.word 0\n\t.ascii \"tile\"\n" + rest,
         "ascii.s:3: a line of bgTiles is not data that is read: '.ascii \"tile\"'"},
        {"huge.s", "bgTiles:\n\t.space 99999999999\n" + rest,
         "huge.s:2: bgTiles would hold more than 33554432 bytes, more than a GBA cartridge holds"},
    };
    for (const auto& [file, text, message] : cases) {
        folder.write(file, textBytes(text));
        expectRefused({"--layout", "gba", file, "out.png"}, "tileview: " + message + "\n");
        const RunResult converted = conv({file, "out"});
        EXPECT_EQ(converted.errors, "tileconv: " + message + "\n");
        EXPECT_EQ(converted.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.map"));
    }
}

// Tiles under a header that calls them uncompressed are the bytes written, though they start as
// a run-length stream would.
TEST_F(Arrays, UncompressedIsNotCompressed)
{
    HandMadeGroup group{wordBytes({0x0000, 0x0000}), Bytes{0x30, 0x20, 0x00, 0x00, 0x9D, 0x11}, Bytes(32, 0)};
    group.tiles.resize(32, 0x21);
    writeGroup("gba", group);
    folder.write("bg.c", textBytes(arraySource(SourceSyntax::c, "bg",
                                               {"bg, 16x8@4, ", "+ 1 tiles uncompressed", "+ palette 16 entries, uncompressed",
                                                "+ regular map (flat), uncompressed, 2x1 "},
                                               arraysOf("bg", group, 1, 2))));
    const RunResult info = view({"--info", "bg.c"});
    EXPECT_NE(info.output.find("\nheader compressed: none\n"), std::string::npos) << info.output;
    EXPECT_EQ(info.exitStatus, 0);
    std::filesystem::create_directory(folder.path() / "out");
    const RunResult fromFiles = conv({"--width", "2", "gba", "out/plain"});
    ASSERT_EQ(fromFiles.exitStatus, 0) << fromFiles.errors;
    const RunResult fromSource = conv({"bg.c", "out/bg"});
    EXPECT_EQ(fromSource.output + fromSource.errors, "");
    EXPECT_EQ(fromSource.exitStatus, 0);
    for (const char* suffix : {".map", ".raw", ".pal"})
        EXPECT_EQ(folder.read(std::string("out/bg") + suffix), folder.read(std::string("out/plain") + suffix)) << suffix;
}

// A source is read as it goes by: a map of 8 Mi entries, 16 MiB as C and as assembler, is read
// within its size, twice the map's, and 16 MiB for the program itself.
TEST_F(Arrays, ASourceIsReadInLittleMoreThanItsSize)
{
    constexpr std::size_t entries = std::size_t{8} << 20;
    RunOptions bounded;
    bounded.addressSpaceLimit = std::uint64_t{16 + 2 * 16 + 16} << 20;
    std::string row;
    for (int i = 0; i < 64; ++i)
        row += i == 0 ? "0" : ",0";
    std::string c = "const unsigned int bgTiles[] = {0x11111111};\nconst unsigned short bgPal[] = {0x7FFF};\n"
                    "const unsigned short bgMap[" + std::to_string(entries) + "] = {\n";
    std::string assembler = "bgTiles:\n\t.word 0x11111111\nbgPal:\n\t.hword 0x7FFF\nbgMap:\n";
    c.reserve(entries * 2 + 1000);
    assembler.reserve(entries * 2 + entries / 8 + 1000);
    for (std::size_t i = 0; i < entries / 64; ++i) {
        c += row + ",\n";
        assembler += "\t.hword " + row + "\n";
    }
    c += "};\n";
    folder.write("big.c", textBytes(c));
    folder.write("big.s", textBytes(assembler));
    for (const std::string file : {"big.c", "big.s"}) {
        SCOPED_TRACE(file);
        const RunResult info = view({"--info", "--width", "4096", file}, bounded);
        EXPECT_EQ(info.output.substr(0, info.output.find('\n') + 1),
                  "map file: " + file + ":bgMap, 16777216 bytes, 8388608 entries\n");
        EXPECT_EQ(info.errors, "");
        EXPECT_EQ(info.exitStatus, 0);
    }
}

} // namespace

} // namespace tileport
