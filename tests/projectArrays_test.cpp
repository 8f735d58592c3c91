// The arrays a game's build writes beyond one background a label: a palette several maps share,
// a palette kept in another file, and a tile set several maps share, converted together.

#include "tests/support/arraySources.hpp"
#include "tests/support/viewTest.hpp"

#include <filesystem>

namespace tileport {

namespace {

// The same screen as gbaGroup(), drawn from other cells of its tiles.
HandMadeGroup otherGroup()
{
    HandMadeGroup group = gbaGroup();
    group.map = wordBytes({0x1001, 0x0001, 0x0000, 0x0C01});
    return group;
}

// Tiles of 8-bit pixels, each row the tile's colours one after another.
Bytes eightBitTiles(const std::vector<std::vector<std::uint8_t>>& colours)
{
    Bytes tiles;
    for (const auto& tile : colours)
        for (std::size_t i = 0; i < 64; ++i)
            tiles.push_back(tile[i % tile.size()]);
    return tiles;
}

std::vector<std::uint8_t> indexRun(std::uint8_t from, std::uint8_t count)
{
    std::vector<std::uint8_t> indices;
    for (std::uint8_t i = 0; i < count; ++i)
        indices.push_back(static_cast<std::uint8_t>(from + i));
    return indices;
}

std::vector<std::uint8_t> joined(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// 256 colours, each its own.
Bytes distinctColours()
{
    Bytes palette;
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned colour = (i * 0x1F3u) & 0x7FFF;
        palette.push_back(static_cast<std::uint8_t>(colour));
        palette.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    return palette;
}

class ProjectArrays : public ViewTest {
protected:
    void writeSource(const std::string& file, SourceSyntax syntax, const std::vector<SourceArray>& arrays,
                     const std::vector<std::string>& header = {}, const std::string& block = "shared") const
    {
        folder.write(file, textBytes(arraySource(syntax, block, header, arrays)));
    }

    // The picture the source draws with the options is the one the plain group draws.
    void expectSamePicture(const std::string& source, const std::vector<std::string>& options) const
    {
        SCOPED_TRACE(source);
        const RunResult plain = view({"--layout", "gba", "--width", "2", "gba", "expected.png"});
        ASSERT_EQ(plain.exitStatus, 0) << plain.errors;
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--layout", "gba", "--width", "2", source, "drawn.png"});
        const RunResult drawn = view(arguments);
        EXPECT_EQ(drawn.output + drawn.errors, "");
        EXPECT_EQ(drawn.exitStatus, 0);
        EXPECT_EQ(folder.read("drawn.png"), folder.read("expected.png"));
    }

    // The source converts with the options to the bytes the plain group converts to.
    void expectSameConversion(const std::string& source, const std::vector<std::string>& options) const
    {
        SCOPED_TRACE(source);
        ASSERT_EQ(conv({"--width", "2", "gba", "expected"}).exitStatus, 0);
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--width", "2", source, "converted"});
        const RunResult converted = conv(arguments);
        EXPECT_EQ(converted.output + converted.errors, "");
        EXPECT_EQ(converted.exitStatus, 0);
        for (const char* suffix : {".map", ".raw", ".pal"})
            EXPECT_EQ(folder.read(std::string("converted") + suffix), folder.read(std::string("expected") + suffix))
                << suffix;
    }

    void expectRefused(const RunResult& result, const std::string& message) const
    {
        EXPECT_EQ(result.errors, message);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
    }
};

TEST_F(ProjectArrays, SharedPaletteGoesWithEachMapAndIsNoBackground)
{
    const HandMadeGroup first = gbaGroup();
    const HandMadeGroup second = otherGroup();
    writeSource("level.c", SourceSyntax::c,
                {{"levelPal", first.palettes, 2},
                 {"level_aTiles", first.tiles, 4},
                 {"level_aMap", first.map, 2},
                 {"level_bTiles", second.tiles, 4},
                 {"level_bMap", second.map, 2}});
    expectRefused(view({"--info", "level.c"}),
                  "tileview: level.c holds 2 backgrounds (level_a, level_b): choose one as level.c:NAME\n");
    expectRefused(view({"--info", "level.c:level"}),
                  "tileview: level.c: no array labelled levelMap: its backgrounds are level_a, level_b\n");
    writeGroup("gba", first);
    expectSamePicture("level.c:level_a", {});
    writeGroup("gba", second);
    expectSamePicture("level.c:level_b", {});
    expectSameConversion("level.c:level_b", {});
    const RunResult info = view({"--info", "--width", "2", "level.c:level_b"});
    EXPECT_EQ(info.exitStatus, 0) << info.errors;
    EXPECT_NE(info.output.find("palette file: level.c:levelPal, 64 bytes"), std::string::npos) << info.output;
}

TEST_F(ProjectArrays, PaletteIsTakenFromAnotherSourceOrFile)
{
    const HandMadeGroup group = gbaGroup();
    writeGroup("gba", group);
    writeSource("bare.s", SourceSyntax::assembler, {{"bgTiles", group.tiles, 4}, {"bgMap", group.map, 2}});
    writeSource("colours.c", SourceSyntax::c, {{"bgPal", group.palettes, 2}});
    writeSource("two.c", SourceSyntax::c, {{"bgPal", group.palettes, 2}, {"darkPal", Bytes(32, 0), 2}});
    folder.write("colours.bin", group.palettes);
    for (const std::string palette : {"colours.c", "colours.c:bg", "two.c:bg", "colours.bin"}) {
        SCOPED_TRACE(palette);
        expectSamePicture("bare.s", {"--palette", palette});
        expectSameConversion("bare.s", {"--palette=" + palette});
    }
    const RunResult compared = view({"--compare", "--width", "2", "--palette", "colours.bin", "bare.s", "expected"});
    EXPECT_EQ(compared.output + compared.errors, "");
    EXPECT_EQ(compared.exitStatus, 0);
    expectRefused(view({"--layout", "gba", "--width", "2", "bare.s", "out.png"}),
                  "tileview: bare.s: no array labelled bgPal (a palette kept elsewhere is given with --palette "
                  "SOURCE[:NAME] or FILE)\n");
    expectRefused(conv({"--palette", "two.c", "--width", "2", "bare.s", "out"}),
                  "tileconv: two.c holds 2 palettes (bgPal, darkPal): choose one as two.c:NAME\n");
    expectRefused(conv({"--palette", "none.bin", "--width", "2", "bare.s", "out"}),
                  "tileconv: cannot read none.bin: No such file or directory\n");
    // The palette is an input: an output that is it would lose it.
    folder.write("colours.pal", group.palettes);
    expectRefused(conv({"--palette", "colours.pal", "--width", "2", "bare.s", "colours"}),
                  "tileconv: cannot write colours.pal: it is colours.pal, one of the group's files\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.map"));
}

TEST_F(ProjectArrays, MapsOfOneTileSetAreConvertedTogether)
{
    // Tiles of ten colours each: the first and the last share five, so that together the three
    // fit two palettes, while the second map alone would take a palette for each of its tiles.
    const Bytes tiles = eightBitTiles({indexRun(1, 10), indexRun(11, 10), joined(indexRun(1, 5), indexRun(21, 5))});
    const Bytes first = wordBytes({0x0000, 0x0001});
    const Bytes second = wordBytes({0x0401, 0x0002, 0x0002, 0x0800});
    writeSource("set.s", SourceSyntax::assembler,
                {{"setTiles", tiles, 4}, {"setPal", distinctColours(), 2}, {"set_aMap", first, 2},
                 {"set_bMap", second, 2}},
                {"set, 8x8@8, "}, "set");
    const RunResult converted = conv({"--width", "2", "set.s:set_a,set_b", "wsc"});
    EXPECT_EQ(converted.output + converted.errors, "");
    ASSERT_EQ(converted.exitStatus, 0);
    EXPECT_EQ(folder.read("wsc.raw").size(), 3u * 32);
    EXPECT_EQ(folder.read("wsc.pal").size(), 2u * 32);
    EXPECT_EQ(folder.read("wsc_set_a.map").size(), first.size());
    EXPECT_EQ(folder.read("wsc_set_b.map").size(), second.size());
    for (const std::string map : {"set_a", "set_b"}) {
        const RunResult compared =
            view({"--compare", "-v", "--width", "2", "set.s:" + map, "wsc_" + map + ".map,wsc.raw,wsc.pal"});
        EXPECT_EQ(compared.errors, "");
        EXPECT_EQ(compared.exitStatus, 0) << map;
    }
    // Merged, the set's tiles stay one file the maps' screens are drawn from: the first two tiles,
    // of one shape in colours of their own, become one.
    const RunResult merged = conv({"--dedupe", "--width", "2", "set.s:set_a,set_b", "merged"});
    EXPECT_EQ(merged.output + merged.errors, "");
    ASSERT_EQ(merged.exitStatus, 0);
    EXPECT_EQ(folder.read("merged.raw").size(), 2u * 32);
    for (const std::string map : {"set_a", "set_b"}) {
        const RunResult compared =
            view({"--compare", "--width", "2", "set.s:" + map, "merged_" + map + ".map,merged.raw,merged.pal"});
        EXPECT_EQ(compared.errors, "");
        EXPECT_EQ(compared.exitStatus, 0) << map;
    }
    // A description is of one group of three files: the set is written without one.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "wsc.h"));
    expectRefused(conv({"--format", "c", "--width", "2", "set.s:set_a,set_b", "apart"}),
                  "tileconv: --format writes the data beside a group's description, which maps converted together "
                  "have none of\n");
    // A map whose tiles are its own is no map of the set.
    writeSource("apart.s", SourceSyntax::assembler,
                {{"aTiles", tiles, 4}, {"aMap", first, 2}, {"bTiles", tiles, 4}, {"bMap", second, 2},
                 {"aPal", distinctColours(), 2}, {"bPal", distinctColours(), 2}});
    expectRefused(conv({"--bits", "8", "--width", "2", "apart.s:a,b", "apart"}),
                  "tileconv: apart.s:bMap takes the tiles apart.s:bTiles, not apart.s:aTiles as apart.s:aMap does: "
                  "maps converted together share one tile set and palette\n");
    for (const auto& [arguments, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--sprite", "8x8", "set.s:set_a,set_b", "apart"},
              "tileconv: --sprite converts one sheet: set.s:set_a,set_b names several\n"},
             {{"set.s:set_a,set_a", "apart"}, "tileconv: set.s:set_a,set_a names set_a twice\n"},
             {{"set.s:set_a,", "apart"}, "tileconv: set.s:set_a, names an empty map: FILE:A,B,... names each map once\n"},
             {{"set.s:set_a,set", "apart"},
              "tileconv: set.s: no array labelled setMap: its backgrounds are set_a, set_b\n"}})
        expectRefused(conv(arguments), message);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "apart.raw"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "apart_a.map"));
}

TEST_F(ProjectArrays, InfoSaysWhatTileconvWillNeed)
{
    // Tile 0 of eight colours, tile 1 of seventeen, tile 2 tile 0 mirrored, tile 3 of twenty.
    const std::vector<std::uint8_t> rising = indexRun(1, 8);
    const Bytes tiles = eightBitTiles({rising, indexRun(1, 17), {rising.rbegin(), rising.rend()}, indexRun(30, 20)});
    const auto write = [&](const Bytes& map) {
        writeSource("eight.c", SourceSyntax::c,
                    {{"eightTiles", tiles, 4}, {"eightMap", map, 2}, {"eightPal", distinctColours(), 2}},
                    {"eight, 32x8@8, "}, "eight");
    };
    const auto needs = [&](const std::string& expected) {
        const RunResult info = view({"--info", "--width", "3", "eight.c"});
        EXPECT_EQ(info.exitStatus, 0) << info.errors;
        const std::size_t start = info.output.find("tileconv writes: ");
        const std::size_t end = info.output.find("header bit depth");
        ASSERT_NE(start, std::string::npos) << info.output;
        EXPECT_EQ(info.output.substr(start, end - start), expected);
    };
    // Tile 0 plain, flipped and mirrored by tile 2: one tile up to flips.
    write(wordBytes({0x0000, 0x0C00, 0x0002}));
    needs("tileconv writes: 1 palette, 4 tiles\n"
          "tileconv --dedupe writes: 1 palette, 1 tile\n"
          "tiles of more than 15 colours: none\n");
    write(wordBytes({0x0000, 0x0003, 0x0001, 0x0003, 0x0001, 0x0000}));
    // Refused as it is; what --reduce-colours writes is what tileconv then writes and says.
    const std::string figures = "21 pixels of 2 tiles changed colour, by at most 3.16 in 12-bit colour\n";
    needs("tileconv writes: nothing: eight.c:eightTiles: tile 3, shown at cell 1 (column 1, row 0), has 20 colours; "
          "a palette holds 15 besides colour 0\n"
          "tileconv --reduce-colours writes: 2 palettes, 4 tiles; " + figures +
          "tiles of more than 15 colours: 2, the first tile 3 (20 colours), shown at cell 1 (column 1, row 0)\n");
    const RunResult reduced = conv({"--reduce-colours", "--width", "3", "eight.c", "wsc"});
    EXPECT_EQ(reduced.exitStatus, 0) << reduced.errors;
    EXPECT_EQ(reduced.output, "tileconv: " + figures);
    EXPECT_EQ(folder.read("wsc.pal").size(), 2u * 32);
    EXPECT_EQ(folder.read("wsc.raw").size(), 4u * 32);
}

// 4-bit tiles are converted as tileport converts them, a tile past the file too; merged, the tiles
// the map names must be there: what --dedupe would refuse is said as refused.
TEST_F(ProjectArrays, InfoSaysWhatTileconvDedupeRefuses)
{
    folder.write("g.map", wordBytes({0x0000, 0x0005}));
    folder.write("g.raw", Bytes(64, 0x12));
    folder.write("g.pal", Bytes(32, 0x1F));
    const RunResult info = view({"--info", "--width", "2", "g"});
    EXPECT_EQ(info.exitStatus, 0) << info.errors;
    const std::size_t start = info.output.find("tileconv writes: ");
    ASSERT_NE(start, std::string::npos) << info.output;
    EXPECT_EQ(info.output.substr(start), "tileconv writes: 1 palette, 2 tiles\n"
                                         "tileconv --dedupe writes: nothing: cell 1 (column 1, row 0) names tile 5, "
                                         "but g.raw holds 2 tiles\n"
                                         "tiles of more than 15 colours: none\n");
}

} // namespace

} // namespace tileport
