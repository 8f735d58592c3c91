// tileview --blocks: maps stored as the Game Boy Advance stores those larger than 32 x 32
// cells, in screen blocks, drawn and compared as the game's screen shows them.
#include "tests/support/pngPixels.hpp"
#include "tests/support/romGroups.hpp"
#include "tests/support/toolTest.hpp"

namespace tileport {

namespace {

// A map of known cells, each different from every other (romGroups.hpp), and a cell of a block
// that a wrong order of blocks moves (the right one of a row of two; the bottom-left of four):
// where it is on the screen and which entry of the file holds it, as the test counts them.
struct BlockMap {
    std::size_t width;
    std::size_t height;
    std::size_t column;
    std::size_t row;
    std::size_t entry;
};

void PrintTo(const BlockMap& map, std::ostream* out)
{
    *out << map.width << " x " << map.height;
}

class ScreenBlocks : public ToolTest, public ::testing::WithParamInterface<BlockMap> {
protected:
    // rows: the map row by row; blocks: the same screen stored in screen blocks.
    void SetUp() override
    {
        const RomGroup rows = randomRomGroup(GetParam().width, GetParam().height);
        rows.writeTo(folder, "rows");
        inScreenBlocks(rows).writeTo(folder, "blocks");
        width = std::to_string(GetParam().width);
    }

    std::string width;
};

// Drawn with --blocks, the blocks show the picture the rows do; without it, they do not.
TEST_P(ScreenBlocks, DrawnAsTheScreenShowsThem)
{
    for (const char* layout : {"gba", "wsc"}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(view({"--layout", layout, "--width", width, "rows", "rows.png"}).exitStatus, 0);
        const RunResult drawn = view({"--layout", layout, "--width", width, "--blocks", "blocks", "blocks.png"});
        ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
        EXPECT_EQ(drawn.errors, "");
        const PngPixels expected = readPng(folder.path() / "rows.png");
        EXPECT_EQ(expected.width, GetParam().width * 8);
        EXPECT_EQ(expected.height, GetParam().height * 8);
        EXPECT_EQ(readPng(folder.path() / "blocks.png").rgb, expected.rgb);
        ASSERT_EQ(view({"--layout", layout, "--width", width, "blocks", "blocks.png"}).exitStatus, 0);
        EXPECT_NE(readPng(folder.path() / "blocks.png").rgb, expected.rgb);
    }
}

// A converted copy shows its sources' screen; a cell changed is named by its place on the screen
// and the entry of the file that holds it.
TEST_P(ScreenBlocks, ComparedCellByCellOnTheScreen)
{
    const auto& [mapWidth, height, column, row, entry] = GetParam();
    std::filesystem::create_directory(folder.path() / "wsc");
    for (const char* suffix : {".map", ".raw", ".pal"})
        std::filesystem::copy_file(folder.path() / (std::string("blocks") + suffix),
                                   folder.path() / "wsc" / (std::string("blocks") + suffix));
    ASSERT_EQ(run({"-x", "wsc/blocks"}).exitStatus, 0);
    const RunResult same = view({"--compare", "-v", "--blocks", "--width", width, "blocks", "wsc/blocks"});
    EXPECT_EQ(same.output, "blocks and wsc/blocks show the same screen (" + std::to_string(mapWidth * height) +
                               " cells)\n");
    EXPECT_EQ(same.exitStatus, 0) << same.errors;

    Bytes map = folder.read("wsc/blocks.map");
    map[2 * entry] ^= 0x01; // tile number
    folder.write("wsc/blocks.map", map);
    const std::string cell = "the cell at column " + std::to_string(column) + ", row " + std::to_string(row);
    const RunResult differs = view({"--compare", "--blocks", "--width", width, "blocks", "wsc/blocks"});
    EXPECT_EQ(differs.errors.substr(0, differs.errors.find("tile number")),
              "tileview: wsc/blocks: 1 of " + std::to_string(mapWidth * height) + " cells differ; first at " + cell +
                  " (map entry " + std::to_string(entry) + ")\ntileview: " + cell + " differs in ");
    EXPECT_EQ(differs.exitStatus, 1);

    // A cell that cannot be drawn, named the same way: the one cell of tile 1023 in a file of
    // 1023 tiles.
    map.assign(map.size(), 0);
    map[2 * entry] = 0xFF;
    map[2 * entry + 1] = 0x23; // tile 1023 in either layout
    folder.write("wsc/blocks.map", map);
    std::filesystem::resize_file(folder.path() / "wsc" / "blocks.raw", 1023 * 32);
    const RunResult beyond = view({"--rom", "--blocks", "--width", width, "wsc/blocks", "wsc/blocks.wsc"});
    EXPECT_EQ(beyond.errors, "tileview: wsc/blocks.map: " + cell + " (map entry " + std::to_string(entry) +
                                 ") uses tile 1023, but wsc/blocks.raw holds 1023 tiles\n");
    EXPECT_EQ(beyond.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "wsc" / "blocks.wsc"));
}

INSTANTIATE_TEST_SUITE_P(WideAndSquare, ScreenBlocks,
                         ::testing::Values(BlockMap{64, 32, 40, 3, 1128}, BlockMap{64, 64, 3, 40, 2307}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

class ScreenBlockRefusals : public ToolTest {};

// A width that is not whole blocks is a malformed command line; a map that is not whole rows
// of blocks cannot be drawn, and nothing is written.
TEST_F(ScreenBlockRefusals, WidthAndMapThatAreNotWholeBlocks)
{
    const std::string notWhole = "--blocks reads the map as 32 x 32-cell screen blocks: --width must be a multiple of "
                                 "32, not ";
    expectViewRefuses({
        {{"--layout", "gba", "--width", "48", "--blocks", "g", "g.png"}, notWhole + "48"},
        {{"--blocks", "--rom", "--width", "100", "g", "g.wsc"}, notWhole + "100"},
        {{"--compare", "--blocks", "--width=31", "a", "b"}, notWhole + "31"},
    });

    // 64 x 40 cells: a row of two blocks and part of another.
    randomRomGroup(64, 40).writeTo(folder, "g");
    const std::string error = "tileview: g.map holds 2560 entries, not whole rows of screen blocks: at a width of 64 "
                              "cells a row is 2 blocks of 32 x 32 cells, 2048 entries\n";
    // --compare goes on to say what the second group's files are: here the sources themselves.
    const std::string sources = "tileview: g.map is its source unconverted, or converted 7 times\n"
                                "tileview: g.raw is its source unconverted, or converted 2 times\n"
                                "tileview: g.pal is its source unconverted\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--layout", "wsc", "--blocks", "--width", "64", "g", "g.png"}, error},
        {{"--rom", "--blocks", "--width", "64", "g", "g.wsc"}, error},
        {{"--compare", "--blocks", "--width", "64", "g", "g"}, error + sources},
    };
    for (const auto& [arguments, errors] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"g.map", "g.pal", "g.raw"}));
    }
}

} // namespace

} // namespace tileport
