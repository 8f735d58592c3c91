#include "convert/paletteColour.hpp"
#include "tests/support/contentPatterns.hpp"
#include "tests/support/pngPixels.hpp"
#include "tests/support/viewTest.hpp"

#include <cerrno>
#include <cstring>
#include <map>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using View = ViewTest;

// k r g b: colours 0-3 of palette 0; w y c m: colours 0-3 of palette 1.
const std::vector<std::string> expectedRows{
    "rgkkkkkkwwwwwwcy", "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww",
    "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww", "kkkkkkkbmwwwwwww",
    "bkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww",
    "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww", "kkkkkkkkwwwwwwww",
};
const std::vector<std::string> lastRowOfScreen{"kkkkkkgrcwwwwwww"};

using Rgb = std::array<std::uint8_t, 3>;

std::map<char, Rgb> legend(std::uint8_t grey)
{
    return {{'k', {0, 0, 0}},       {'r', {255, 0, 0}},   {'g', {0, 255, 0}},   {'b', {0, 0, 255}},
            {'w', {grey, grey, grey}}, {'y', {255, 255, 0}}, {'c', {0, 255, 255}}, {'m', {255, 0, 255}}};
}

void expectPicture(const PngPixels& picture, std::vector<std::string> rows, const std::map<char, Rgb>& colours,
                   std::size_t scale)
{
    rows.back() = lastRowOfScreen.front();
    ASSERT_EQ(picture.width, 16 * scale);
    ASSERT_EQ(picture.height, 16 * scale);
    for (std::size_t y = 0; y < picture.height; ++y)
        for (std::size_t x = 0; x < picture.width; ++x) {
            const Rgb expected = colours.at(rows[y / scale][x / scale]);
            const std::uint8_t* got = &picture.rgb[3 * (y * picture.width + x)];
            ASSERT_EQ((Rgb{got[0], got[1], got[2]}), expected) << "pixel " << x << ", " << y;
        }
}

TEST_F(View, DrawsFlipsPalettesAndHighTilesInBothLayouts)
{
    writeGroup("gba", gbaGroup());
    writeGroup("wsc", wscGroup());
    for (const std::string scale : {"1", "3"}) {
        SCOPED_TRACE("scale " + scale);
        const RunResult gba = view({"--layout", "gba", "--width", "2", "--scale", scale, "gba", "gba.png"});
        const RunResult wsc = view({"--layout=wsc", "--width=2", "--scale=" + scale, "wsc", "wsc.png"});

        EXPECT_EQ(gba.exitStatus, 0) << gba.errors;
        EXPECT_EQ(wsc.exitStatus, 0) << wsc.errors;
        EXPECT_EQ(gba.output + gba.errors + wsc.output + wsc.errors, "");
        const std::size_t factor = std::stoul(scale);
        expectPicture(readPng(folder.path() / "gba.png"), expectedRows, legend(132), factor); // 16 of 31
        expectPicture(readPng(folder.path() / "wsc.png"), expectedRows, legend(136), factor); // 8 of 15
    }
}

// With --backdrop, colour index 0 shows palette 0's colour 0 in every cell, as the console
// shows it: here palette 1's grey (w) gives way to black.
TEST_F(View, BackdropDrawsIndexZeroWithPaletteZero)
{
    writeGroup("gba", gbaGroup());
    writeGroup("wsc", wscGroup());
    const RunResult gba = view({"--backdrop", "--layout", "gba", "--width", "2", "gba", "gba.png"});
    const RunResult wsc = view({"--layout=wsc", "--backdrop", "--width=2", "--scale=2", "wsc", "wsc.png"});
    EXPECT_EQ(gba.exitStatus, 0) << gba.errors;
    EXPECT_EQ(wsc.exitStatus, 0) << wsc.errors;
    expectPicture(readPng(folder.path() / "gba.png"), expectedRows, legend(0), 1);
    expectPicture(readPng(folder.path() / "wsc.png"), expectedRows, legend(0), 2);
}

// The example group drawn before and after conversion shows the same screen, each channel
// agreeing to the four bits the WonderSwan Color keeps; the pictures in docs/ are these, drawn
// with --backdrop as the console shows them.
TEST_F(View, ExampleGroupLooksTheSameAfterConversion)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--backdrop", "--layout", "gba", "--scale", "2", "demo", "before.png"}).exitStatus, 0);
    ASSERT_EQ(run({"-x", "demo"}).exitStatus, 0);
    ASSERT_EQ(view({"--backdrop", "--layout", "wsc", "--scale", "2", "demo", "after.png"}).exitStatus, 0);

    const PngPixels before = readPng(folder.path() / "before.png");
    const PngPixels after = readPng(folder.path() / "after.png");
    ASSERT_EQ(before.width, 512u);
    ASSERT_EQ(before.height, 320u);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    for (std::size_t i = 0; i < before.rgb.size(); ++i)
        ASSERT_EQ(reduceToWscBits(before.rgb[i]), reduceToWscBits(after.rgb[i])) << "byte " << i << " of the pixels";

    EXPECT_EQ(readPng(fs::path(TILEPORT_SOURCE_DIR) / "docs" / "demo-gba.png").rgb, before.rgb);
    EXPECT_EQ(readPng(fs::path(TILEPORT_SOURCE_DIR) / "docs" / "demo-wsc.png").rgb, after.rgb);
}

struct BadGroup {
    std::string what;
    HandMadeGroup group;
    std::string error;
};

TEST_F(View, BadInputGetsAClearMessageAndNoPicture)
{
    HandMadeGroup oddEntries = gbaGroup();
    oddEntries.map.resize(6);
    HandMadeGroup oddBytes = gbaGroup();
    oddBytes.map.push_back(0);
    HandMadeGroup tileBeyond = gbaGroup();
    tileBeyond.map = wordBytes({0x0001, 0x0201, 0x0000, 0x0000});
    HandMadeGroup paletteBeyond = gbaGroup();
    paletteBeyond.map = wordBytes({0x0001, 0x0000, 0x0000, 0x2001});
    HandMadeGroup noEntries = gbaGroup();
    noEntries.map.clear();

    const std::vector<BadGroup> cases{
        {"entries", oddEntries, "tileview: g.map holds 3 entries, not a multiple of the width of 2 cells\n"},
        {"bytes", oddBytes, "tileview: g.map: 9 bytes is not a whole number of 2-byte entries\n"},
        // Read as wsc, 0x0201 is tile 1 in palette 1: the files could be converted ones.
        {"tile", tileBeyond,
         "tileview: g.map: cell 1 (column 1, row 0) uses tile 513, but g.raw holds 513 tiles\n"
         "tileview: --layout wsc would draw g: are its files converted already?\n"},
        {"palette", paletteBeyond,
         "tileview: g.map: cell 3 (column 1, row 1) uses palette 2, but g.pal holds 2 palettes\n"},
        {"empty", noEntries, "tileview: g.map holds no map entries\n"},
    };
    const Bytes oldPicture{'o', 'l', 'd'};
    for (const auto& [what, group, error] : cases) {
        SCOPED_TRACE(what);
        writeGroup("g", group);
        folder.write("old.png", oldPicture);

        const RunResult fresh = view({"--layout", "gba", "--width", "2", "g", "new.png"});
        const RunResult over = view({"--layout", "gba", "--width", "2", "g", "old.png"});
        const RunResult piped = view({"--layout", "gba", "--width", "2", "g", "-"});

        EXPECT_EQ(fresh.errors, error);
        EXPECT_EQ(fresh.output, "");
        EXPECT_EQ(fresh.exitStatus, 1);
        EXPECT_EQ(over.exitStatus, 1);
        EXPECT_EQ(piped.errors, error);
        EXPECT_EQ(piped.output, "");
        EXPECT_EQ(piped.exitStatus, 1);
        EXPECT_TRUE(holdsBytes(folder.path() / "old.png", oldPicture));
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"g.map", "g.pal", "g.raw", "old.png"}));
    }
}

// Files that the layout given cannot draw but the other can: the drawing's message, then which
// layout would draw them, and nothing written. --rom reads wsc unless told.
TEST_F(View, WrongLayoutSaysWhichLayoutWouldDrawTheGroup)
{
    writeGroup("gba", gbaGroup());
    writeGroup("wsc", wscGroup());
    const std::string unconverted = "tileview: gba.map: cell 1 (column 1, row 0) uses palette 10, but gba.pal holds 2 "
                                    "palettes\ntileview: --layout gba would draw gba: are its files not converted yet?\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--layout", "wsc", "--width", "2", "gba", "out.png"}, unconverted},
        {{"--rom", "--width", "2", "gba", "out.wsc"}, unconverted},
        {{"--layout", "gba", "--width", "2", "wsc", "out.png"},
         "tileview: wsc.map: cell 1 (column 1, row 0) uses tile 513, but wsc.raw holds 513 tiles\n"
         "tileview: --layout wsc would draw wsc: are its files converted already?\n"},
    };
    for (const auto& [arguments, errors] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.names(),
                  (std::vector<std::string>{"gba.map", "gba.pal", "gba.raw", "wsc.map", "wsc.pal", "wsc.raw"}));
    }
}

// An output that is one of the group's files, by whatever name, is refused before anything is
// read or written, as cp refuses to copy a file onto itself.
TEST_F(View, OutputThatIsOneOfTheGroupsFilesIsRefused)
{
    writeGroup("g", gbaGroup());
    fs::create_hard_link(folder.path() / "g.raw", folder.path() / "second.raw");
    const std::string whole = (folder.path() / "g.pal").string();
    std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--rom", "--layout", "gba", "--width", "2", "g", "g.map"}, "g.map: it is g.map"},
        {{"--layout", "gba", "--width", "2", "g", "g.pal"}, "g.pal: it is g.pal"},
        {{"--layout", "gba", "--width", "2", "g", "././g.raw"}, "././g.raw: it is g.raw"},
        {{"--layout", "gba", "--width", "2", "g", whole}, whole + ": it is g.pal"},
        {{"--layout", "gba", "--width", "2", "g", "second.raw"}, "second.raw: it is g.raw"},
    };
    // Where the test cannot make a symbolic link, the other names are tried still.
    if (symbolicLinksUnavailable().empty()) {
        fs::create_symlink("g.map", folder.path() / "link");
        cases.push_back({{"--rom", "--layout", "gba", "--width", "2", "./g", "link"}, "link: it is ./g.map"});
    }
    const HandMadeGroup before = gbaGroup();
    const std::vector<std::string> names = folder.names();
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, "tileview: cannot write " + message + ", one of the group's files\n");
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.read("g.map"), before.map);
        EXPECT_EQ(folder.read("g.raw"), before.tiles);
        EXPECT_EQ(folder.read("g.pal"), before.palettes);
        EXPECT_EQ(folder.names(), names);
    }
}

// A map entry names one of 1024 tiles and 16 palettes: files far larger than memory draw as
// fast as small ones, and a map larger than a picture can be is refused by its size.
TEST_F(View, ReadsOfEachFileOnlyWhatAPictureCanUse)
{
    RunOptions bounded;
#if !defined(TILEPORT_SANITIZE) // the sanitizers' shadow memory does not fit under the limit
    bounded.addressSpaceLimit = std::uint64_t{256} << 20;
#endif
    constexpr std::uintmax_t huge = std::uintmax_t{64} << 30; // sparse: costs no disk
    writeGroup("g", gbaGroup());
    resizeSparse(folder.path() / "g.raw", huge);
    resizeSparse(folder.path() / "g.pal", huge);
    const RunResult drawn = view({"--layout", "gba", "--width", "2", "g", "g.png"}, bounded);
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
    EXPECT_EQ(drawn.output + drawn.errors, "");
    expectPicture(readPng(folder.path() / "g.png"), expectedRows, legend(132), 1);

    resizeSparse(folder.path() / "g.map", huge);
    const RunResult refused = view({"--layout", "gba", "--width", "2", "g", "-"}, bounded);
    EXPECT_EQ(refused.errors, "tileview: g.map holds 34359738368 entries, too many to draw\n");
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.exitStatus, 1);
}

// A picture of 1024 x 1024 cells is 192 MiB of pixels: drawn and written at scale 1, it is held
// once, never copied.
TEST_F(View, APictureIsHeldInMemoryOnce)
{
#if defined(TILEPORT_SANITIZE)
    GTEST_SKIP() << "the sanitizers can bound one allocation, not the memory a picture is held in";
#endif
    RunOptions bounded;
    bounded.addressSpaceLimit = std::uint64_t{300} << 20;
    HandMadeGroup group = gbaGroup();
    group.map.assign(std::size_t{2} << 20, 0);
    writeGroup("g", group);
    const RunResult drawn = view({"--layout", "gba", "--width", "1024", "g", "g.png"}, bounded);
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
    EXPECT_EQ(drawn.output + drawn.errors, "");
    const PngPixels picture = readPng(folder.path() / "g.png");
    EXPECT_EQ(picture.width, 8192u);
    EXPECT_EQ(picture.height, 8192u);
}

struct LargePicture {
    std::vector<std::string> options;
    std::size_t cells;
    std::size_t scale;
    std::size_t width;
    std::size_t height;
};

// libpng's own limit is a million rows or columns; the tool's is its pixel count. Every cell
// draws tile 1 in palette 0 but the last, which flips it horizontally in palette 1.
TEST_F(View, PicturesPastAMillionRowsOrColumns)
{
    const std::vector<LargePicture> cases{
        {{"--width", "1"}, 125'001, 1, 8, 1'000'008},
        {{"--width", "65536", "--scale", "2"}, 65'536, 2, 1'048'576, 16},
    };
    const std::map<char, Rgb> colours = legend(132);
    for (const auto& [options, cells, scale, width, height] : cases) {
        SCOPED_TRACE(::testing::PrintToString(options));
        HandMadeGroup group = gbaGroup();
        group.map.assign(2 * cells, 0);
        for (std::size_t cell = 0; cell < cells; ++cell)
            group.map[2 * cell] = 0x01;
        group.map[2 * (cells - 1) + 1] = 0x14;
        writeGroup("g", group);
        std::vector<std::string> arguments{"--layout", "gba"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"g", "g.png"});
        const RunResult result = view(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.errors;

        const PngPixels picture = readPng(folder.path() / "g.png");
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        const std::size_t cellSide = 8 * scale;
        const std::size_t lastColumn = (width / cellSide - 1) * cellSide;
        const std::size_t lastRow = (height / cellSide - 1) * cellSide;
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x) {
                const bool last = x >= lastColumn && y >= lastRow;
                const char name = expectedRows[y % cellSide / scale][x % cellSide / scale + (last ? 8 : 0)];
                const std::uint8_t* got = &picture.rgb[3 * (y * width + x)];
                ASSERT_EQ((Rgb{got[0], got[1], got[2]}), colours.at(name)) << "pixel " << x << ", " << y;
            }
    }
}

// OUT.png "-" is standard output: the same PNG as a file gets, and nothing in the folder.
TEST_F(View, DashWritesThePictureToStandardOutput)
{
    writeGroup("g", gbaGroup());
    ASSERT_EQ(view({"--layout", "gba", "--width", "2", "--scale", "3", "g", "file.png"}).exitStatus, 0);
    const Bytes file = folder.read("file.png");

    RunOptions bytes;
    bytes.binaryOutput = true;
    const RunResult piped = view({"--layout", "gba", "--width", "2", "--scale", "3", "g", "-"}, bytes);
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.errors, "");
    EXPECT_EQ(Bytes(piped.output.begin(), piped.output.end()), file);

    RunOptions toFile;
    toFile.outputFile = (folder.path() / "redirected.png").string();
    EXPECT_EQ(view({"--layout", "gba", "--width", "2", "--scale", "3", "g", "-"}, toFile).exitStatus, 0);
    EXPECT_EQ(folder.read("redirected.png"), file);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"file.png", "g.map", "g.pal", "g.raw", "redirected.png"}));

    RunOptions closed;
    closed.closeOutput = true;
    const RunResult refused = view({"--layout", "gba", "--width", "2", "g", "-"}, closed);
    EXPECT_EQ(refused.errors, "tileview: cannot write standard output: Bad file descriptor\n");
    EXPECT_EQ(refused.exitStatus, 1);
}

TEST_F(View, MalformedCommandLines)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, "--layout gba or --layout wsc is required"},
        {{"--layout", "gba", "g"}, "expected a group name and an output file, got 1 operand"},
        {{"--layout", "gba", "g", "a.png", "b.png"}, "expected a group name and an output file, got 3 operands"},
        {{"--layout", "snes", "g", "a.png"}, "--layout takes gba or wsc, not 'snes'"},
        {{"--layout"}, "option '--layout' needs a value"},
        {{"--layout", "gba", "--width", "0", "g", "a.png"}, "--width takes a number of cells from 1 to 65536, not '0'"},
        {{"--layout", "gba", "--width", "8x", "g", "a.png"}, "--width takes a number of cells from 1 to 65536, not '8x'"},
        {{"--layout", "gba", "--scale=65", "g", "a.png"}, "--scale takes a whole number from 1 to 64, not '65'"},
        {{"--layout", "gba", "--colour", "g", "a.png"}, "unrecognised option '--colour'"},
        {{"--layout", "gba", "g", "out/."}, "an output is a file's name: 'out/.' names no file"},
        {{"--layout", "gba", "g", "out/"}, "an output is a file's name: 'out/' names no file"},
        {{"--rom", "g", ".."}, "an output is a file's name: '..' names no file"},
        {{"--rom", "g", ""}, "an output is a file's name: '' names no file"},
        {{"--layout", "gba", "g", "Aux.png"},
         "an output is a file's name: 'Aux.png' names the device AUX on Windows, whatever the suffix"},
        {{"--rom", "g", "out/com\xC2\xB3.wsc"},
         "an output is a file's name: 'out/com\xC2\xB3.wsc' names the device COM\xC2\xB3 on Windows, whatever the "
         "suffix"},
        {{"--rom", "g", "prn"}, "an output is a file's name: 'prn' names the device PRN on Windows, whatever the suffix"},
    };
    expectViewRefuses(cases);
}

TEST_F(View, HelpAndVersion)
{
    const RunResult help = view({"--layout", "bogus", "--help"});
    EXPECT_EQ(help.output.rfind("Usage: tileview --layout gba|wsc [--width CELLS] [--blocks] [--scale N] [--backdrop] "
                                "GROUP OUT.png\n"
                                "  or:  tileview --rom [--layout gba|wsc] [--width CELLS] [--blocks] GROUP OUT.wsc\n"
                                "  or:  tileview --compare [--width CELLS] [--blocks] [-v] GBA_GROUP WSC_GROUP\n",
                                0),
              0u);
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.exitStatus, 0);

    const RunResult version = view({"--version"});
    EXPECT_EQ(version.output, "tileview " TILEPORT_VERSION "\n");
    EXPECT_EQ(version.exitStatus, 0);
}

// Operands may begin with a dash after "--", even the spelling of a request for help.
TEST_F(View, OperandsAfterDoubleDash)
{
    writeGroup("-g", gbaGroup());
    for (const std::string output : {"-out.png", "--help", "--version"}) {
        SCOPED_TRACE(output);
        const RunResult result = view({"--layout", "gba", "--width", "2", "--", "-g", output});
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(readPng(folder.path() / output).width, 16u);
    }
}

} // namespace

} // namespace tileport
