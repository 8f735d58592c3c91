// A whole build folder, or a list of sources, converted in one run of tileconv: each item into a
// group of its own, exactly as a run of that item alone converts it, one summary, and refusals
// that leave the other items converted and nothing of their own.
#include "tests/support/arraySources.hpp"
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <cstdint>
#include <filesystem>
#include <random>

namespace tileport {

namespace fs = std::filesystem;

namespace {

Bytes randomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

Bytes randomColours(std::size_t colours, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes;
    for (std::size_t i = 0; i < colours; ++i) {
        const auto colour = static_cast<std::uint16_t>(random() & 0x7FFF);
        bytes.push_back(static_cast<std::uint8_t>(colour));
        bytes.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    return bytes;
}

// Cell i shows tile i % tiles in palette i % palettes.
Bytes cycledMap(std::size_t cells, std::size_t tiles, std::size_t palettes)
{
    Bytes map;
    for (std::size_t i = 0; i < cells; ++i) {
        const auto entry = static_cast<std::uint16_t>(i % tiles | (i % palettes) << 12);
        map.push_back(static_cast<std::uint8_t>(entry));
        map.push_back(static_cast<std::uint8_t>(entry >> 8));
    }
    return map;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

class BuildFolder : public ToolTest {
protected:
    void SetUp() override
    {
        fs::create_directory(folder.path() / "build");
        // Backgrounds: butano's assembler with its item header, a C source in screen blocks and
        // an 8-bit one, each with the converter's header.
        const std::vector<SourceArray> stage{{"stage_2_bn_gfxTiles", randomBytes(512 * 32, 1), 4},
                                             {"stage_2_bn_gfxMap", cycledMap(32 * 32, 512, 8), 2},
                                             {"stage_2_bn_gfxPal", randomColours(8 * 16, 2), 2}};
        write("build/stage_2_bn_gfx.s",
              arraySource(SourceSyntax::assembler, "stage_2_bn_gfx",
                          {"stage_2_bn_gfx, 256x256@4, ", "+ 512 tiles not compressed",
                           "+ regular map (flat), not compressed, 32x32 ", "+ palette 128 entries, not compressed"},
                          stage));
        write("build/stage_2_bn_gfx.h", "extern const unsigned int stage_2_bn_gfxTiles[4096];\n");
        write("build/bn_regular_bg_items_stage_2.h", "#include \"stage_2_bn_gfx.h\"\n");
        write("build/brin.c", arraySource(SourceSyntax::c, "brin",
                                          {"brin, 512x256@4, ", "+ 512 tiles not compressed",
                                           "+ regular map (in SBBs), not compressed, 64x32 "},
                                          {{"brinTiles", randomBytes(512 * 32, 3), 4},
                                           {"brinMap", cycledMap(64 * 32, 512, 4), 2},
                                           {"brinPal", randomColours(4 * 16, 4), 2}}));
        Bytes eightBit = randomBytes(64 * 64, 5);
        for (auto& pixel : eightBit)
            pixel &= 0x0F;
        write("build/title.c", arraySource(SourceSyntax::c, "title",
                                           {"title, 256x256@8, ", "+ regular map (flat), not compressed, 32x32 "},
                                           {{"titleTiles", eightBit, 4},
                                            {"titleMap", cycledMap(32 * 32, 64, 1), 2},
                                            {"titlePal", randomColours(256, 6), 2}}));
        // Sprite sheets: one with its item header, one of a converter that wrote none.
        write("build/hero_bn_gfx.s", arraySource(SourceSyntax::assembler, "hero_bn_gfx", {},
                                                 {{"hero_bn_gfxTiles", randomBytes(8 * 32, 7), 4},
                                                  {"hero_bn_gfxPal", randomColours(16, 8), 2}}));
        write("build/bn_sprite_items_hero.h", itemHeader("hero", 2));
        write("build/shots.s", arraySource(SourceSyntax::assembler, "shots", {"shots, 16x16@4, "},
                                           {{"shotsTiles", randomBytes(4 * 32, 9), 4},
                                            {"shotsPal", randomColours(16, 10), 2}}));
        // Refused: a sheet of 2 frames whose item header says 3, and a map of a name for a number.
        write("build/bad_bn_gfx.s", arraySource(SourceSyntax::assembler, "bad_bn_gfx", {},
                                                {{"bad_bn_gfxTiles", randomBytes(8 * 32, 11), 4},
                                                 {"bad_bn_gfxPal", randomColours(16, 12), 2}}));
        write("build/bn_sprite_items_bad.h", itemHeader("bad", 3));
        write("build/broken.c", "const unsigned short brokenTiles[16] = {0};\nconst unsigned short brokenPal[16] = "
                                "{0};\nconst unsigned short brokenMap[1] = {BROKEN};\n");
        // No items: the game's code, and a file of another kind.
        write("build/main.s", "\t.text\n\t.global main\nmain:\n\tbx lr\n");
        write("build/notes.txt", "not a source\n");
    }

    void write(const std::string& name, const std::string& text) const { folder.write(name, textBytes(text)); }

    // Each item converted alone into one/, as the folder's run would have it.
    void convertAlone(const std::vector<std::pair<std::vector<std::string>, std::string>>& runs) const
    {
        fs::create_directory(folder.path() / "one");
        for (const auto& [arguments, name] : runs) {
            const RunResult alone = conv(joined(arguments, {"one/" + name}));
            ASSERT_EQ(alone.exitStatus, 0) << alone.errors;
        }
    }

    // Every file the runs of one item wrote is in the output folder with the same bytes, and
    // nothing else is.
    void expectAsAlone(const std::string& output) const
    {
        EXPECT_EQ(namesIn(folder.path() / output), namesIn(folder.path() / "one"));
        for (const std::string& name : namesIn(folder.path() / "one"))
            EXPECT_EQ(folder.read(output + "/" + name), folder.read("one/" + name)) << name;
    }

    static std::vector<std::pair<std::vector<std::string>, std::string>> itemRuns()
    {
        return {{{"build/brin.c"}, "brin"},
                {{"--sprite", "item", "build/hero_bn_gfx.s"}, "hero"},
                {{"--sprite", "2d", "build/shots.s"}, "shots"},
                {{"build/stage_2_bn_gfx.s"}, "stage_2"},
                {{"build/title.c"}, "title"}};
    }
};

// A palette file of two colours is one palette begun, as the copy's description counts it.
TEST_F(BuildFolder, PaletteOfTwoColoursIsCountedAsOnePalette)
{
    fs::create_directory(folder.path() / "small");
    write("small/two.c", arraySource(SourceSyntax::c, "two", {},
                                     {{"twoTiles", Bytes(32, 0x10), 4},
                                      {"twoMap", cycledMap(32, 1, 1), 2},
                                      {"twoPal", Bytes{0x00, 0x00, 0xFF, 0x7F}, 2}}));
    const RunResult result = conv({"small/", "out/"});
    EXPECT_EQ(result.output,
              "out/two: background from small/two.c, 1 tile and 1 palette: fits in 1024 tiles and 16 palettes\n"
              "backgrounds: 1, 1 tile and 1 palette: fit together in 1024 tiles and 16 palettes\n"
              "1 item converted into out\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
}

// Every item, each as its own run converts it, into the folder made for them; the summary says
// what each takes of its kind's space, and what was refused and why.
TEST_F(BuildFolder, ConvertsEveryItemAsItsOwnRunWould)
{
    const RunResult result = conv({"build/", "wsc/"});
    EXPECT_EQ(result.output,
              "refused bad: build/bad_bn_gfx.s:bad_bn_gfxTiles holds 2 frames of 16 x 16, but the item header says 3\n"
              "wsc/brin: background from build/brin.c, 512 tiles and 4 palettes: fits in 1024 tiles and 16 palettes\n"
              "refused broken: build/broken.c:3: an element of brokenMap is not a number: 'BROKEN'\n"
              "wsc/hero: sprite sheet from build/hero_bn_gfx.s, 8 tiles and 1 palette: fits in 512 tiles and 8 "
              "palettes\n"
              "wsc/shots: sprite sheet from build/shots.s, 4 tiles and 1 palette: fits in 512 tiles and 8 palettes\n"
              "wsc/stage_2: background from build/stage_2_bn_gfx.s, 512 tiles and 8 palettes: fits in 1024 tiles and "
              "16 palettes\n"
              "wsc/title: background from build/title.c, 64 tiles and 1 palette: fits in 1024 tiles and 16 palettes\n"
              "backgrounds: 3, 1088 tiles and 13 palettes: do not fit together in 1024 tiles and 16 palettes\n"
              "sprite sheets: 2, 12 tiles and 2 palettes: fit together in 512 tiles and 8 palettes\n"
              "5 items converted into wsc, 2 refused: nothing of them written\n");
    EXPECT_EQ(result.errors, "tileconv: 2 of 7 items refused; the others are written\n");
    EXPECT_EQ(result.exitStatus, 3);
    convertAlone(itemRuns());
    expectAsAlone("wsc");

    // Run again over the groups it wrote: the same bytes, the same summary.
    const RunResult again = conv({"build", "wsc"});
    EXPECT_EQ(again.output, result.output);
    EXPECT_EQ(again.exitStatus, 3);
    expectAsAlone("wsc");
}

// Maps that share one tile set and palette (worldTiles, worldPal beside world_aMap and
// world_bMap) are a background each, as tileconv world.s:world_a converts it; the shared tiles
// are no sprite sheet.
TEST_F(BuildFolder, MapsOfASharedTileSetAreBackgroundsEach)
{
    fs::create_directory(folder.path() / "shared");
    write("shared/world.s", arraySource(SourceSyntax::assembler, "world", {"world, 64x32@4, "},
                                        {{"worldTiles", randomBytes(16 * 32, 13), 4},
                                         {"worldPal", randomColours(16, 14), 2},
                                         {"world_aMap", cycledMap(32 * 32, 16, 1), 2},
                                         {"world_bMap", cycledMap(32 * 32, 8, 1), 2}}));
    const RunResult result = conv({"shared", "wsc"});
    EXPECT_EQ(result.output,
              "wsc/world_a: background from shared/world.s:world_a, 16 tiles and 1 palette: fits in 1024 tiles and "
              "16 palettes\n"
              "wsc/world_b: background from shared/world.s:world_b, 16 tiles and 1 palette: fits in 1024 tiles and "
              "16 palettes\n"
              "backgrounds: 2, 32 tiles and 2 palettes: fit together in 1024 tiles and 16 palettes\n"
              "2 items converted into wsc\n");
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    convertAlone({{{"shared/world.s:world_a"}, "world_a"}, {{"shared/world.s:world_b"}, "world_b"}});
    expectAsAlone("wsc");
}

// Sources named one by one, an item header standing for the source beside it, into a folder
// that exists: the output is a folder since there is more than one source.
TEST_F(BuildFolder, ListOfSources)
{
    fs::create_directory(folder.path() / "wsc");
    const RunResult result = conv({"--tiles", "planar", "--format", "c", "build/stage_2_bn_gfx.s",
                                   "build/bn_sprite_items_hero.h", "build/title.c:title", "wsc"});
    EXPECT_EQ(result.output,
              "wsc/stage_2: background from build/stage_2_bn_gfx.s, 512 tiles and 8 palettes: fits in 1024 tiles and "
              "16 palettes\n"
              "wsc/hero: sprite sheet from build/hero_bn_gfx.s, 8 tiles and 1 palette: fits in 512 tiles and 8 "
              "palettes\n"
              "wsc/title: background from build/title.c:title, 64 tiles and 1 palette: fits in 1024 tiles and 16 "
              "palettes\n"
              "backgrounds: 2, 576 tiles and 9 palettes: fit together in 1024 tiles and 16 palettes\n"
              "sprite sheets: 1, 8 tiles and 1 palette: fit together in 512 tiles and 8 palettes\n"
              "3 items converted into wsc\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    convertAlone({{{"--tiles", "planar", "--format", "c", "build/stage_2_bn_gfx.s"}, "stage_2"},
                  {{"--tiles", "planar", "--format", "c", "--sprite", "item", "build/hero_bn_gfx.s"}, "hero"},
                  {{"--tiles", "planar", "--format", "c", "build/title.c"}, "title"}});
    expectAsAlone("wsc");

    // A name of no source is a group of files, as for a run of one; it and a header with nothing
    // beside it are refused among the rest.
    fs::create_directory(folder.path() / "other");
    write("other/bn_sprite_items_lost.h", itemHeader("lost", 1));
    const RunResult refused = conv({"build/notes.txt", "other/bn_sprite_items_lost.h", "build/title.c", "more"});
    EXPECT_EQ(refused.output,
              "refused notes.txt from build/notes.txt: cannot read build/notes.txt.map: No such file or directory\n"
              "refused lost from other/bn_sprite_items_lost.h: no sheet beside it: lost_bn_gfx.s or .c, or lost.raw "
              "and lost.pal\n"
              "more/title: background from build/title.c, 64 tiles and 1 palette: fits in 1024 tiles and 16 palettes\n"
              "backgrounds: 1, 64 tiles and 1 palette: fit together in 1024 tiles and 16 palettes\n"
              "1 item converted into more, 2 refused: nothing of them written\n");
    EXPECT_EQ(refused.exitStatus, 3);
}

// An item that cannot be written leaves none of its files, the others written.
TEST_F(BuildFolder, ItemThatCannotBeWrittenLeavesNothing)
{
    fs::create_directories(folder.path() / "wsc" / "title.raw");
    const RunResult result = conv({"build", "wsc"});
    EXPECT_NE(result.output.find("refused title from build/title.c: cannot write wsc/title.raw: Is a directory\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_FALSE(fs::exists(folder.path() / "wsc" / "title.map"));
    EXPECT_FALSE(fs::exists(folder.path() / "wsc" / "title.pal"));
    EXPECT_TRUE(fs::exists(folder.path() / "wsc" / "stage_2.map"));
    EXPECT_TRUE(fs::exists(folder.path() / "wsc" / "hero.spr"));
}

// A file of a later item's group that is an earlier item's under a second name is refused: it
// would be written over in place with the later item's bytes.
TEST_F(BuildFolder, ItemWhoseFileIsAnEarlierItemsIsRefused)
{
    fs::create_directory(folder.path() / "wsc");
    folder.write("wsc/hero.raw", Bytes{1});
    fs::create_hard_link(folder.path() / "wsc" / "hero.raw", folder.path() / "wsc" / "stage_2.raw");
    const RunResult result = conv({"build", "wsc"});
    EXPECT_NE(result.output.find("refused stage_2 from build/stage_2_bn_gfx.s: cannot write wsc/stage_2.raw: it is "
                                 "wsc/hero.raw, another of the outputs\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 3);
    convertAlone({{{"--sprite", "item", "build/hero_bn_gfx.s"}, "hero"}});
    EXPECT_EQ(folder.read("wsc/hero.raw"), folder.read("one/hero.raw"));
    EXPECT_FALSE(fs::exists(folder.path() / "wsc" / "stage_2.map"));
}

// An output that is a file some run reads is refused, and that file kept: a later item's source
// named in the output folder, and the item header a sheet's frames are read from, which a
// description named after it would be.
TEST_F(BuildFolder, OutputThatAnItemIsReadFromIsRefused)
{
    fs::create_directory(folder.path() / "wsc");
    fs::copy_file(folder.path() / "build" / "title.c", folder.path() / "wsc" / "brin.c");
    const Bytes source = folder.read("wsc/brin.c");
    const RunResult listed = conv({"--format", "c", "build/brin.c", "wsc/brin.c", "wsc"});
    EXPECT_NE(listed.output.find("refused brin from build/brin.c: cannot write wsc/brin.c: it is wsc/brin.c, which "
                                 "an item is read from\n"),
              std::string::npos)
        << listed.output;
    EXPECT_EQ(listed.exitStatus, 3);
    EXPECT_EQ(folder.read("wsc/brin.c"), source);
    EXPECT_FALSE(fs::exists(folder.path() / "wsc" / "brin.map"));
    EXPECT_TRUE(fs::exists(folder.path() / "wsc" / "title.map"));

    const Bytes header = folder.read("build/bn_sprite_items_hero.h");
    const RunResult sheet = conv({"--sprite", "item", "build/hero_bn_gfx.s", "build/bn_sprite_items_hero"});
    EXPECT_EQ(sheet.errors, "tileconv: cannot write build/bn_sprite_items_hero.h: it is build/bn_sprite_items_hero.h, "
                            "one of the group's files\n");
    EXPECT_EQ(sheet.exitStatus, 1);
    EXPECT_EQ(folder.read("build/bn_sprite_items_hero.h"), header);
    EXPECT_FALSE(fs::exists(folder.path() / "build" / "bn_sprite_items_hero.raw"));
}

// An output folder that is the source folder or lies inside it, however named, is refused
// before anything is written or made.
TEST_F(BuildFolder, OutputFolderInsideTheSourceFolderIsRefused)
{
    fs::create_directories(folder.path() / "build" / "deeper" / "wsc");
    struct Case {
        std::string output;
        std::string message;
    };
    std::vector<Case> cases{
        {"build/wsc", "cannot write into build/wsc: it is inside build, whose items are read"},
        {"build/deeper/wsc/", "cannot write into build/deeper/wsc: it is inside build, whose items are read"},
        {"build/.", "cannot write into build/.: it is build, whose items are read"},
        {"./build/deeper/../../build", "cannot write into ./build/deeper/../../build: it is build, whose items are "
                                       "read"},
    };
    if (symbolicLinksUnavailable().empty()) {
        fs::create_directory_symlink("build/deeper", folder.path() / "linked");
        cases.push_back({"linked/new", "cannot write into linked/new: it is inside build, whose items are read"});
        cases.push_back({"linked", "cannot write into linked: it is inside build, whose items are read"});
    }
    const std::vector<std::string> before = namesIn(folder.path() / "build");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const RunResult result = conv({"build", c.output});
        expectConvFailed(result, c.message);
        EXPECT_EQ(namesIn(folder.path() / "build"), before);
        EXPECT_EQ(namesIn(folder.path() / "build" / "deeper"), std::vector<std::string>{"wsc"});
        EXPECT_TRUE(namesIn(folder.path() / "build" / "deeper" / "wsc").empty());
    }
    // A folder beside it whose name begins with the build folder's is not inside it.
    fs::create_directory(folder.path() / "build2");
    const RunResult beside = conv({"build", "build2/wsc"});
    EXPECT_EQ(beside.exitStatus, 3) << beside.errors;
    EXPECT_TRUE(fs::exists(folder.path() / "build2" / "wsc" / "brin.map"));
}

// What stops the run before any item: status 1, or 2 for the command line; nothing made.
TEST_F(BuildFolder, RefusalsBeforeAnyItem)
{
    fs::create_directory(folder.path() / "empty");
    write("empty/notes.txt", "no sources here\n");
    write("afile", "");
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
        int status;
    };
    const std::vector<Case> cases{
        {{"empty", "wsc"},
         "tileconv: empty: no background or sprite sheet: no C or assembler source of arrays NAMETiles, and no "
         "sprite item header bn_sprite_items_NAME.h\n",
         1},
        {{"build", "afile"}, "tileconv: cannot write into afile: Not a directory\n", 1},
        {{"build", "missing/wsc"}, "tileconv: cannot make the folder missing/wsc: No such file or directory\n", 1},
        {{"--bits", "8", "build", "wsc"},
         "tileconv: --bits does not go with a folder or a list of sources: each item is converted as its headers "
         "say, and --tiles, --format and --together alone are taken for them all\nTry 'tileconv --help' for more "
         "information.\n",
         2},
        {{"--together", "--sprite", "16x16", "a", "b"},
         "tileconv: --together places the sprite sheets of a folder or a list of sources in one sprite space: give a "
         "folder, or more than one source\nTry 'tileconv --help' for more information.\n",
         2},
        {{"build", "AUX"},
         "tileconv: the output folder 'AUX' names the device AUX on Windows\nTry 'tileconv --help' for more "
         "information.\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const RunResult result = conv(c.arguments);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_FALSE(fs::exists(folder.path() / "wsc"));
    }
}

} // namespace

} // namespace tileport
