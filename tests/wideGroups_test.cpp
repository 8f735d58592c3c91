// tileview on the groups beyond tileport's own: 8-bit and affine Game Boy Advance groups, planar
// WonderSwan Color tiles, entries from a tile and palette base; drawn, compared and made into
// ROM images, each checked against what the test itself knows the screen to be.
#include "tests/support/pngPixels.hpp"
#include "tests/support/toolTest.hpp"
#include "tests/support/wideGroups.hpp"

#include <functional>
#include <tuple>

namespace tileport {

namespace {

using WideGroups = ToolTest;

// How the screen is written and the options that read it.
struct DrawCase {
    std::string name;
    std::vector<std::string> options;
    bool wsc = false;
    bool affine = false;
    bool planar = false;
    std::size_t tileBase = 0;
    std::size_t paletteBase = 0;
    std::size_t width = 16;
    std::size_t height = 16;
};

// Each way of storing the screen draws, pixel for pixel, the colours its pixels name: flips
// taken, an 8-bit map's palette bits ignored, tiles and palettes found from their bases.
TEST_F(WideGroups, EachStorageDrawsItsScreen)
{
    const std::vector<DrawCase> cases{
        {.name = "8-bit", .options = {"--layout", "gba", "--bits", "8"}},
        // An affine map is a square told by its size unless --width says otherwise.
        {.name = "affine square", .options = {"--layout", "gba", "--affine"}, .affine = true},
        {.name = "affine of a width given",
         .options = {"--layout", "gba", "--bits=8", "--affine", "--width", "32"},
         .affine = true,
         .width = 32,
         .height = 8},
        {.name = "planar", .options = {"--layout", "wsc", "--tiles", "planar"}, .wsc = true, .planar = true},
        {.name = "planar at the last bases",
         .options = {"--layout", "wsc", "--tiles=planar", "--tile-base", "1019", "--palette-base", "11"},
         .wsc = true,
         .planar = true,
         .tileBase = 1019,
         .paletteBase = 11},
        {.name = "packed across the tile banks",
         .options = {"--layout", "wsc", "--tiles", "packed", "--tile-base=509", "--palette-base=3"},
         .wsc = true,
         .tileBase = 509,
         .paletteBase = 3},
    };
    for (const DrawCase& drawCase : cases) {
        SCOPED_TRACE(drawCase.name);
        const WideScreen screen(drawCase.width, drawCase.height);
        if (drawCase.wsc)
            screen.writeWsc(folder, "g", drawCase.planar, drawCase.tileBase, drawCase.paletteBase);
        else if (drawCase.affine)
            screen.writeGbaAffine(folder, "g");
        else
            screen.writeGbaEightBit(folder, "g");
        for (const char* backdrop : {"--scale=1", "--backdrop"}) {
            std::vector<std::string> arguments = drawCase.options;
            if (!drawCase.affine)
                arguments.insert(arguments.end(), {"--width", std::to_string(drawCase.width)});
            arguments.insert(arguments.end(), {backdrop, "g", "g.png"});
            const RunResult drawn = view(arguments);
            ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
            EXPECT_EQ(drawn.output + drawn.errors, "");
            const PngPixels picture = readPng(folder.path() / "g.png");
            EXPECT_EQ(picture.width, drawCase.width * 8);
            EXPECT_EQ(picture.rgb, screen.expectedPicture(drawCase.wsc, drawCase.affine)) << backdrop;
        }
    }
}

struct CompareCase {
    std::string name;
    std::vector<std::string> options;
    bool affine;
    bool planar;
    std::size_t tileBase;
    std::size_t paletteBase;
};

// A group and its conversion, read with the same options, show the same screen; a pixel or an
// entry gone wrong is found at its first cell and told by the colours, not by slots of palettes
// the two do not share. Only tileport's conversion is told by how often it was made: no such lines.
TEST_F(WideGroups, ComparedWithItsConversion)
{
    const std::vector<CompareCase> cases{
        {"8-bit to planar from bases",
         {"--bits", "8", "--tiles", "planar", "--tile-base", "1000", "--palette-base", "11"},
         false,
         true,
         1000,
         11},
        {"affine to packed, within 8 palettes", {"--affine", "--palettes", "8"}, true, false, 0, 0},
    };
    const WideScreen screen;
    for (const CompareCase& compareCase : cases) {
        // Named apart, since clang before 16 cannot capture a structured binding.
        const std::vector<std::string>& options = compareCase.options;
        const bool affine = compareCase.affine;
        const std::size_t tileBase = compareCase.tileBase;
        SCOPED_TRACE(compareCase.name);
        if (affine)
            screen.writeGbaAffine(folder, "gba");
        else
            screen.writeGbaEightBit(folder, "gba");
        screen.writeWsc(folder, "wsc", compareCase.planar, tileBase, compareCase.paletteBase, affine);
        const auto compare = [&](bool verbose) {
            std::vector<std::string> arguments{"--compare"};
            if (verbose)
                arguments.emplace_back("-v");
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.insert(arguments.end(), {"gba", "wsc"});
            return view(arguments);
        };
        const RunResult same = compare(true);
        EXPECT_EQ(same.output, "gba and wsc show the same screen (256 cells)\n");
        EXPECT_EQ(same.errors, "");
        EXPECT_EQ(same.exitStatus, 0);

        Bytes tiles = folder.read("wsc.raw");
        tiles[2 * 32] ^= 0x80; // tile 2, row 0: the first pixel
        folder.write("wsc.raw", tiles);
        const std::size_t usingTile2 = static_cast<std::size_t>(std::count(screen.tiles.begin(), screen.tiles.end(), 2));
        const std::size_t first = static_cast<std::size_t>(std::find(screen.tiles.begin(), screen.tiles.end(), 2) -
                                                           screen.tiles.begin());
        const std::string cell = "cell " + std::to_string(first);
        const RunResult pixel = compare(false);
        EXPECT_EQ(pixel.errors, "tileview: wsc: " + std::to_string(usingTile2) + " of 256 cells differ; first at " +
                                    cell + " (column " + std::to_string(first % 16) + ", row " +
                                    std::to_string(first / 16) + ")\ntileview: " + cell + " differs in tile colours\n");
        EXPECT_EQ(pixel.exitStatus, 1);
        tiles[2 * 32] ^= 0x80;
        folder.write("wsc.raw", tiles);

        // Cell 7 shows the next tile.
        const std::size_t next = (screen.tiles[7] + 1) % WideScreen::tileCount;
        Bytes map = folder.read("wsc.map");
        MapCell wrong = readWscMapEntry(readWord(map.data(), 7));
        wrong.tile = static_cast<std::uint16_t>(tileBase + next);
        writeWord(map.data(), 7, writeWscMapEntry(wrong));
        folder.write("wsc.map", map);
        const RunResult entry = compare(false);
        EXPECT_EQ(entry.errors, "tileview: wsc: 1 of 256 cells differ; first at cell 7 (column 7, row 0)\n"
                                "tileview: cell 7 differs in tile number (" + std::to_string(screen.tiles[7]) +
                                    " against " + std::to_string(tileBase + next) + "), tile colours\n");
        EXPECT_EQ(entry.exitStatus, 1);
    }
}

TEST_F(WideGroups, MalformedCommandLines)
{
    const std::string gbaOnly = " describes Game Boy Advance files: it goes with --layout gba or --compare";
    const std::string wscOnly = " describes WonderSwan Color files: it goes with --layout wsc or --compare";
    expectViewRefuses({
        {{"--layout", "wsc", "--bits", "8", "g", "g.png"}, "--bits" + gbaOnly},
        {{"--rom", "--affine", "g", "g.wsc"}, "--affine" + gbaOnly},
        {{"--layout", "gba", "--tiles", "planar", "g", "g.png"}, "--tiles" + wscOnly},
        {{"--rom", "--layout", "gba", "--palette-base", "2", "g", "g.wsc"}, "--palette-base" + wscOnly},
        {{"--layout", "gba", "--tile-base=0", "g", "g.png"}, "--tile-base" + wscOnly},
        {{"--layout", "gba", "--bits", "16", "g", "g.png"}, "--bits takes 4 or 8, not '16'"},
        {{"--layout", "wsc", "--tiles", "chunky", "g", "g.png"}, "--tiles takes packed or planar, not 'chunky'"},
        {{"--layout", "wsc", "--tile-base", "1024", "g", "g.png"},
         "--tile-base takes a tile number from 0 to 1023, not '1024'"},
        {{"--compare", "--palette-base", "-1", "a", "b"}, "--palette-base takes a palette number from 0 to 15, not '-1'"},
        {{"--compare", "--palette-base=16", "a", "b"}, "--palette-base takes a palette number from 0 to 15, not '16'"},
        {{"--compare", "--affine", "--bits", "4", "a", "b"}, "--affine maps name 8-bit tiles: it does not go with --bits 4"},
        {{"--layout", "gba", "--affine", "--blocks", "--width", "32", "g", "g.png"},
         "--blocks does not go with --affine: an affine map is stored row by row"},
        {{"--layout", "gba", "--affine=yes", "g", "g.png"}, "option '--affine' takes no value"},
        {{"--layout", "gba", "g", "g.png", "--bits"}, "option '--bits' needs a value"},
        {{"--rom", "--palettes", "8", "g", "g.wsc"},
         "--palettes goes only with --compare, which takes the options of the conversion"},
        {{"--compare", "--palettes", "17", "a", "b"}, "--palettes takes a number of palettes from 1 to 16, not '17'"},
        {{"--layout", "gba", "--reduce-colours", "g", "g.png"},
         "--reduce-colours goes only with --compare, which takes the options of the conversion"},
        {{"--info", "--reduce-colours", "g"}, "--reduce-colours does not go with --info"},
        {{"--compare", "--reduce-colours=1", "a", "b"}, "option '--reduce-colours' takes no value"},
    });
}

struct RefusedCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string errors;
};

// What the files do not hold, named by its cell; nothing is written.
TEST_F(WideGroups, WhatTheFilesDoNotHoldIsRefused)
{
    const WideScreen screen;
    screen.writeWsc(folder, "based", true, 512, 11);
    Bytes map = folder.read("based.map");
    const auto entry = [&](std::uint16_t tile, std::uint8_t palette) {
        Bytes changed = map;
        writeWord(changed.data(), 0, writeWscMapEntry(MapCell{tile, false, false, palette}));
        return changed;
    };
    std::uint8_t largest = 0;
    for (const std::uint8_t index : screen.pixels[screen.tiles[0]])
        largest = std::max(largest, index);
    ASSERT_GT(largest, 100);
    const std::vector<std::tuple<std::string, std::function<void()>, std::vector<std::string>, std::string>> cases{
        {"a tile below the base", [&] { folder.write("g.map", entry(511, 11)); }, {"--layout", "wsc"},
         "g.map: cell 0 (column 0, row 0) uses tile 511, below the tile base of 512"},
        {"a tile beyond the file", [&] { folder.write("g.map", entry(517, 11)); }, {"--layout", "wsc"},
         "g.map: cell 0 (column 0, row 0) uses tile 517, but g.raw holds 5 tiles from tile 512"},
        {"a palette below the base", [&] { folder.write("g.map", entry(512, 10)); }, {"--rom"},
         "g.map: cell 0 (column 0, row 0) uses palette 10, below the palette base of 11"},
        {"a palette beyond the file", [&] { folder.write("g.map", entry(512, 15)); }, {"--layout", "wsc"},
         "g.map: cell 0 (column 0, row 0) uses palette 15, but g.pal holds 4 palettes from palette 11"},
    };
    for (const auto& [name, change, layout, error] : cases) {
        SCOPED_TRACE(name);
        screen.writeWsc(folder, "g", true, 512, 11);
        change();
        Bytes palettes = folder.read("g.pal");
        palettes.resize(4 * 32);
        folder.write("g.pal", palettes);
        std::vector<std::string> arguments = layout;
        arguments.insert(arguments.end(), {"--tiles=planar", "--tile-base=512", "--palette-base=11", "--width=16",
                                           "g", layout[0] == "--rom" ? "g.wsc" : "g.png"});
        const RunResult refused = view(arguments);
        EXPECT_EQ(refused.errors, "tileview: " + error + "\n");
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"based.map", "based.pal", "based.raw", "g.map", "g.pal",
                                                            "g.raw"}));
    }

    // An 8-bit tile's colours beyond the palette file, and an affine map of no square's size.
    screen.writeGbaEightBit(folder, "g");
    Bytes palette = folder.read("g.pal");
    palette.resize(100 * 2);
    folder.write("g.pal", palette);
    const RunResult colours = view({"--layout", "gba", "--bits", "8", "--width", "16", "g", "g.png"});
    EXPECT_EQ(colours.errors, "tileview: g.map: cell 0 (column 0, row 0) uses tile " +
                                  std::to_string(screen.tiles[0]) + ", of colour " + std::to_string(largest) +
                                  ", but g.pal holds 100 colours\n");
    EXPECT_EQ(colours.exitStatus, 1);
    folder.write("g.map", Bytes(200, 0));
    const RunResult notSquare = view({"--compare", "--affine", "g", "based"});
    EXPECT_EQ(notSquare.errors, "tileview: g.map holds 200 entries, not a square affine screen of 16, 32, 64 or 128 "
                                "cells a side: give its --width\n");
    EXPECT_EQ(notSquare.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "g.png"));
}

// 8-bit tiles read as 4-bit, the mistake tileport cannot see: a note that names the way to read
// and convert them, the picture, comparison and image made all the same. A map that uses a
// tile of the second half gets none.
TEST_F(WideGroups, TilesThatLookEightBitAreToldOfInANote)
{
    const WideScreen screen;
    screen.writeGbaEightBit(folder, "g");
    std::filesystem::create_directory(folder.path() / "w");
    screen.writeGbaEightBit(folder, "w/g");
    ASSERT_EQ(run({"-x", "w/g"}).exitStatus, 0);
    const std::string note = "tileview: note: g.raw looks like 8-bit tiles: whole 64-byte tiles, of which g.map uses "
                             "only the first half read as 4-bit; if so, draw g with --bits 8 and convert it with "
                             "tileconv --bits 8\n";
    const std::vector<std::vector<std::string>> runs{
        {"--layout", "gba", "--width", "16", "g", "g.png"},
        {"--rom", "--layout", "gba", "--width", "16", "g", "g.wsc"},
        {"--compare", "--width", "16", "g", "w/g"},
    };
    for (const auto& arguments : runs) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, note);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 0);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "g.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "g.wsc"));

    Bytes map = folder.read("g.map");
    writeWord(map.data(), 255, 5); // the first tile of the second half
    folder.write("g.map", map);
    const RunResult secondHalf = view({"--layout", "gba", "--width", "16", "g", "g.png"});
    EXPECT_EQ(secondHalf.errors, "");
    EXPECT_EQ(secondHalf.exitStatus, 0);
}

// A planar group's image sets the planar display mode; tiles and palettes stand where the
// entries name them, the backdrop is colour 0 of the first palette, and the blank tile beside a
// small map is a slot the file does not fill.
TEST_F(WideGroups, RomImagePlacesTilesAndPalettesAtTheirBases)
{
    const auto wordAt = [](const Bytes& bytes, std::size_t offset) {
        return static_cast<std::size_t>(bytes[offset] | (bytes[offset + 1] << 8));
    };
    const WideScreen screen;
    for (const auto& [planar, tileBase, paletteBase, mode, blank] :
         std::vector<std::tuple<bool, std::size_t, std::size_t, std::size_t, std::size_t>>{
             {true, 1019, 11, 0xC0, 0x21FA}, {false, 0, 0, 0xE0, 0x21FF}, {true, 300, 0, 0xC0, 0x21FF}}) {
        SCOPED_TRACE(std::to_string(tileBase) + ", " + std::to_string(paletteBase));
        screen.writeWsc(folder, "g", planar, tileBase, paletteBase);
        const RunResult made = view({"--rom", "--tiles", planar ? "planar" : "packed", "--tile-base",
                                     std::to_string(tileBase), "--palette-base", std::to_string(paletteBase),
                                     "--width", "16", "g", "g.wsc"});
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const Bytes image = folder.read("g.wsc");
        const std::size_t program = image.size() - 0x1000;
        const auto area = [&](std::size_t word) { return wordAt(image, program + word) * 16 - (0x100000 - image.size()); };
        EXPECT_EQ(wordAt(image, program + 0x12), blank);
        EXPECT_EQ(wordAt(image, program + 0x14), mode);
        EXPECT_EQ(wordAt(image, program + 0x16), paletteBase * 16);
        Bytes tiles(1024 * 32, 0);
        const Bytes fileTiles = folder.read("g.raw");
        std::copy(fileTiles.begin(), fileTiles.end(), tiles.begin() + static_cast<std::ptrdiff_t>(tileBase * 32));
        EXPECT_EQ(Bytes(image.begin() + static_cast<std::ptrdiff_t>(area(0)),
                        image.begin() + static_cast<std::ptrdiff_t>(area(0) + tiles.size())),
                  tiles);
        Bytes palettes(16 * 32, 0);
        const Bytes filePalettes = folder.read("g.pal");
        std::copy(filePalettes.begin(), filePalettes.end(),
                  palettes.begin() + static_cast<std::ptrdiff_t>(paletteBase * 32));
        EXPECT_EQ(Bytes(image.begin() + static_cast<std::ptrdiff_t>(area(2)),
                        image.begin() + static_cast<std::ptrdiff_t>(area(2) + palettes.size())),
                  palettes);
    }
}

// 8-bit tiles made into an image are converted in memory as tileconv converts them: 17 tiles of
// 15 colours each, none shared, need 17 palettes, and no image is written.
TEST_F(WideGroups, RomOfEightBitTilesThatCannotBeConvertedIsRefused)
{
    Bytes tiles;
    for (std::size_t t = 0; t < 17; ++t)
        for (std::size_t p = 0; p < 64; ++p)
            tiles.push_back(static_cast<std::uint8_t>(p % 16 == 0 ? 0 : (t * 15 + p % 15) % 255 + 1));
    Bytes palette(512);
    for (std::size_t i = 0; i < 256; ++i)
        writeWord(palette.data(), i, static_cast<std::uint16_t>(i * 997 & 0x7FFF));
    Bytes map(32 * 32 * 2);
    for (std::size_t i = 0; i < 32 * 32; ++i)
        writeWord(map.data(), i, static_cast<std::uint16_t>(i % 17));
    folder.write("g.map", map);
    folder.write("g.raw", tiles);
    folder.write("g.pal", palette);
    const RunResult refused = view({"--rom", "--layout", "gba", "--bits", "8", "g", "g.wsc"});
    EXPECT_EQ(refused.errors, "tileview: the tiles' colours need 17 palettes by the best packing found, more than the "
                              "16 allowed: tile 16, shown at cell 16 (column 16, row 0), of 15 colours, has no room\n");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"g.map", "g.pal", "g.raw"}));
}

// tileconv's output, read with the options it was made with: the screen of its sources, and
// the colours the test gave each pixel.
TEST_F(WideGroups, TileconvOutputShowsItsSourcesScreen)
{
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases{
        {{"--bits", "8"}, {"--tiles", "planar", "--tile-base", "512", "--palette-base", "12"}},
        {{"--affine", "--palettes", "5"}, {"--tile-base", "1019"}},
    };
    for (const auto& [gbaOptions, wscOptions] : cases) {
        const bool affine = gbaOptions[0] == "--affine";
        SCOPED_TRACE(affine ? "affine" : "8-bit");
        const WideScreen screen;
        if (affine)
            screen.writeGbaAffine(folder, "gba");
        else
            screen.writeGbaEightBit(folder, "gba");
        std::vector<std::string> options = gbaOptions;
        options.insert(options.end(), wscOptions.begin(), wscOptions.end());
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--width", "16", "gba", "wsc"});
        const RunResult converted = conv(arguments);
        ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
        arguments.insert(arguments.begin(), {"--compare", "-v"});
        const RunResult compared = view(arguments);
        EXPECT_EQ(compared.output, "gba and wsc show the same screen (256 cells)\n");
        EXPECT_EQ(compared.errors, "");
        EXPECT_EQ(compared.exitStatus, 0);
        std::vector<std::string> draw{"--layout", "wsc", "--width", "16"};
        draw.insert(draw.end(), wscOptions.begin(), wscOptions.end());
        draw.insert(draw.end(), {"wsc", "wsc.png"});
        const RunResult drawn = view(draw);
        ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
        EXPECT_EQ(readPng(folder.path() / "wsc.png").rgb, screen.expectedPicture(true, affine));
    }
}

// The last tile and palette an entry can name, as the bases and the files' first: one cell of
// tile 1023 in palette 15, its pixels 0 and 1 showing that palette's colours 0 and 1.
TEST_F(WideGroups, BasesAtTheirLimits)
{
    folder.write("g.map", wordBytes({writeWscMapEntry(MapCell{1023, false, false, 15})}));
    Bytes tile(32, 0);
    tile[0] = 0x01; // packed: pixel 1 is colour 1
    folder.write("g.raw", tile);
    folder.write("g.pal", wordBytes({0x0F00, 0x00F0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const RunResult drawn =
        view({"--layout", "wsc", "--tile-base", "1023", "--palette-base", "15", "--width", "1", "g", "g.png"});
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
    const PngPixels picture = readPng(folder.path() / "g.png");
    EXPECT_EQ(Bytes(picture.rgb.begin(), picture.rgb.begin() + 6), (Bytes{255, 0, 0, 0, 255, 0}));
}

}  // namespace

}  // namespace tileport
