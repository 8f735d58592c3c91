// tileview --compare on the example group: a copy converted once shows the screen of its
// sources; each way a copy can go wrong is named by its first differing cell.
#include "tests/support/toolTest.hpp"

#include <functional>

namespace tileport {

namespace fs = std::filesystem;

namespace {

// The example group is 32 x 20 cells: cell 188 (column 28, row 5) is the first of the 40 in
// palette 15 (32 of them draw colour 0, 14 colour 1), cell 14 the first of the 80 that draw tile 515,
// cell 639 the last.
constexpr std::size_t exampleCells = 640;

class Compare;
using Preparation = std::function<void(const Compare&)>;

// A comparison that must fail with these errors, status 1, and nothing written.
struct FailingCase {
    std::string what;
    Preparation prepare;
    std::vector<std::string> options;
    std::string errors;
};

class Compare : public ToolTest {
public:
    // gba/demo and wsc/demo, both copies of the example group as it stands.
    void copyExample() const
    {
        for (const char* side : {"gba", "wsc"}) {
            fs::remove_all(folder.path() / side);
            fs::create_directory(folder.path() / side);
            copyExampleGroup(folder.path() / side);
        }
    }

    [[nodiscard]] fs::path at(const std::string& name) const { return folder.path() / name; }

    void convert(const std::vector<std::string>& arguments) const
    {
        const RunResult result = run(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.output;
    }

    void flipBits(const std::string& name, std::size_t offset, std::uint8_t bits) const
    {
        Bytes bytes = folder.read(name);
        ASSERT_LT(offset, bytes.size());
        bytes[offset] ^= bits;
        folder.write(name, bytes);
    }

    // The file made size bytes long, any new bytes fill.
    void lengthen(const std::string& name, std::size_t size, std::uint8_t fill) const
    {
        Bytes bytes = folder.read(name);
        bytes.resize(size, fill);
        folder.write(name, bytes);
    }

    // Every byte of the file made value.
    void fill(const std::string& name, std::uint8_t value) const
    {
        folder.write(name, Bytes(fs::file_size(at(name)), value));
    }

    // The first group's file of that suffix, converted the given number of times, in place of
    // the second group's.
    void sourceConverted(const std::string& suffix, unsigned times) const
    {
        copyOver(at("gba/demo" + suffix), at("wsc/demo" + suffix));
        const std::string flag = suffix == ".map" ? "-m" : suffix == ".raw" ? "-t" : "-p";
        for (unsigned i = 0; i < times; ++i)
            convert({flag, "wsc/demo" + suffix});
    }

    RunResult compare(std::vector<std::string> options = {}) const
    {
        options.insert(options.begin(), "--compare");
        options.insert(options.end(), {"gba/demo", "wsc/demo"});
        return view(options);
    }

    // Each case on fresh copies, after first where given.
    void expectFailures(const std::vector<FailingCase>& cases, const Preparation& first = {}) const
    {
        for (const auto& [what, prepare, options, errors] : cases) {
            SCOPED_TRACE(what);
            copyExample();
            if (first)
                first(*this);
            prepare(*this);
            const RunResult result = compare(options);
            EXPECT_EQ(result.errors, errors);
            EXPECT_EQ(result.output, "");
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(folder.names(), (std::vector<std::string>{"gba", "wsc"}));
        }
    }
};

struct SameCase {
    std::string what;
    Preparation prepare;
    std::vector<std::string> options;
};

TEST_F(Compare, ConvertedOnceShowsTheSameScreen)
{
    const std::vector<SameCase> cases{
        {"converted", [](const Compare& t) { t.convert({"-x", "wsc/demo"}); }, {}},
        {"64 cells to a row", [](const Compare& t) { t.convert({"-x", "wsc/demo"}); }, {"--width", "64"}},
        // The map comes round after 7 conversions, tiles after 2.
        {"map converted 8 times, the rest once",
         [](const Compare& t) {
             t.convert({"-x", "wsc/demo"});
             t.sourceConverted(".map", 8);
         },
         {}},
        {"tiles converted 3 times, the rest once",
         [](const Compare& t) {
             t.convert({"-x", "wsc/demo"});
             t.sourceConverted(".raw", 3);
         },
         {}},
        // Compare checks screens: a tile no cell uses is not looked at.
        {"a tile more than the source",
         [](const Compare& t) {
             t.convert({"-x", "wsc/demo"});
             t.lengthen("wsc/demo.raw", fs::file_size(t.at("wsc/demo.raw")) + 32, 0x55);
         },
         {}},
        // Red 2 becomes 3 in colour 0 of palette 15: the bit the conversion drops.
        {"lowest bit of a source channel",
         [](const Compare& t) {
             t.convert({"-x", "wsc/demo"});
             t.flipBits("gba/demo.pal", 15 * 32, 0x01);
         },
         {}},
        // Index 0 is transparent: colour 0 of a palette other than 0 is never shown.
        {"colour 0 of palette 15 changed",
         [](const Compare& t) {
             t.convert({"-x", "wsc/demo"});
             t.flipBits("wsc/demo.pal", 15 * 32 + 1, 0x0F);
         },
         {}},
    };
    for (const auto& [what, prepare, options] : cases) {
        SCOPED_TRACE(what);
        copyExample();
        prepare(*this);
        const RunResult quiet = compare(options);
        EXPECT_EQ(quiet.output + quiet.errors, "");
        EXPECT_EQ(quiet.exitStatus, 0);

        std::vector<std::string> verboseOptions = options;
        verboseOptions.emplace_back("-v");
        const RunResult verbose = compare(verboseOptions);
        EXPECT_EQ(verbose.output, "gba/demo and wsc/demo show the same screen (640 cells)\n");
        EXPECT_EQ(verbose.errors, "");
        EXPECT_EQ(verbose.exitStatus, 0);
    }
}

// The report of a difference, then what each file that is not its source converted once is.
std::string differ(std::size_t cells, const std::string& firstCell, const std::string& parts,
                   const std::vector<std::string>& files)
{
    std::string report = "tileview: wsc/demo: " + std::to_string(cells) + " of " + std::to_string(exampleCells) +
                         " cells differ; first at cell " + firstCell + "\ntileview: cell " +
                         firstCell.substr(0, firstCell.find(' ')) + " differs in " + parts + "\n";
    for (const std::string& file : files)
        report += "tileview: wsc/demo" + file + "\n";
    return report;
}

const std::string mapTwice = ".map is its source converted 2 times";
const std::string mapUnconverted = ".map is its source unconverted, or converted 7 times";
const std::string tilesUnconverted = ".raw is its source unconverted, or converted 2 times";
const std::string palettesTwice = ".pal is its source converted 2 times";
const std::string palettesUnconverted = ".pal is its source unconverted";
std::string neither(const std::string& suffix)
{
    return suffix + " is not its source, unconverted or converted any number of times";
}

TEST_F(Compare, EachWayOfGoingWrongIsFoundAtItsFirstCell)
{
    const auto convertAll = [](const Compare& t) { t.convert({"-x", "wsc/demo"}); };
    const std::vector<FailingCase> cases{
        {"converted twice",
         [](const Compare& t) {
             t.convert({"-x", "wsc/demo"});
             t.convert({"-x", "wsc/demo"});
         },
         {},
         differ(640, "0 (column 0, row 0)", "tile pixels, palette colours",
                {mapTwice, tilesUnconverted, palettesTwice})},
        // Cell 0 is tile 0 unflipped in palette 0, the same after any number of conversions;
        // cell 1 is h-flipped, and its flip bit lands in the palette field.
        {"map converted twice, the rest once",
         [](const Compare& t) { t.convert({"-x", "wsc/demo", "-m", "wsc/demo.map"}); }, {},
         differ(626, "1 (column 1, row 0)",
                "palette number (0 against 4), flips (horizontal against none), palette colours", {mapTwice})},
        {"half converted, map only", [](const Compare& t) { t.convert({"-m", "wsc/demo.map"}); }, {},
         differ(640, "0 (column 0, row 0)", "tile pixels, palette colours", {tilesUnconverted, palettesUnconverted})},
        {"palettes left", [](const Compare& t) { t.convert({"-m", "wsc/demo.map", "-t", "wsc/demo.raw"}); }, {},
         differ(640, "0 (column 0, row 0)", "palette colours", {palettesUnconverted})},
        {"GBA files given as WSC", [](const Compare&) {}, {},
         differ(640, "0 (column 0, row 0)", "tile pixels, palette colours",
                {mapUnconverted, tilesUnconverted, palettesUnconverted})},
        // The converted copy first: the sources are not to blame.
        {"groups swapped", [](const Compare& t) { t.convert({"-x", "gba/demo"}); }, {},
         differ(640, "0 (column 0, row 0)", "palette colours", {}) +
             "tileview: the groups look swapped: gba/demo is wsc/demo converted once; give the GBA group first\n"},
        // Only a whole group converted once reads as converted.
        {"first group converted but for its palettes",
         [](const Compare& t) { t.convert({"-m", "gba/demo.map", "-t", "gba/demo.raw"}); }, {},
         differ(640, "0 (column 0, row 0)", "palette colours",
                {".map is its source converted 6 times", palettesUnconverted})},
        // Colour 1 of palette 15, its lowest bit.
        {"one colour one step off",
         [&](const Compare& t) {
             convertAll(t);
             t.flipBits("wsc/demo.pal", 15 * 32 + 2, 0x01);
         },
         {}, differ(14, "188 (column 28, row 5)", "palette colours", {neither(".pal")})},
        // Colour 0 of palette 0 is the backdrop, which index 0 shows in every palette.
        {"the backdrop one step off",
         [&](const Compare& t) {
             convertAll(t);
             t.flipBits("wsc/demo.pal", 0, 0x01);
         },
         {}, differ(560, "0 (column 0, row 0)", "palette colours", {neither(".pal")})},
        // Two backdrop pixels of tile 515's top row become colour 15.
        {"one tile byte",
         [&](const Compare& t) {
             convertAll(t);
             t.flipBits("wsc/demo.raw", 515 * 32, 0xFF);
         },
         {}, differ(80, "14 (column 14, row 0)", "tile pixels", {neither(".raw")})},
        // The last cell, tile 0 in palette 15 unflipped, gets its horizontal flip bit.
        {"one flip bit",
         [&](const Compare& t) {
             convertAll(t);
             t.flipBits("wsc/demo.map", 639 * 2 + 1, 0x40);
         },
         {}, differ(1, "639 (column 31, row 19)", "flips (none against horizontal)", {neither(".map")})},
        {"one flip bit, 64 cells to a row",
         [&](const Compare& t) {
             convertAll(t);
             t.flipBits("wsc/demo.map", 639 * 2 + 1, 0x40);
         },
         {"--width=64"}, differ(1, "639 (column 63, row 9)", "flips (none against horizontal)", {neither(".map")})},
        // Cell 100 draws tile 3; its bank bit makes it tile 515.
        {"one tile bank bit",
         [&](const Compare& t) {
             convertAll(t);
             t.flipBits("wsc/demo.map", 100 * 2 + 1, 0x20);
         },
         {}, differ(1, "100 (column 4, row 3)", "tile number (3 against 515), tile pixels", {neither(".map")})},
    };
    expectFailures(cases);
}

struct FileCase {
    std::string what;
    Preparation prepare;
    std::vector<std::string> fileLines; // after "tileview: wsc/demo"
};

// Every count of conversions that gives bytes of its own, for each kind of file: the group
// converted once, then the files named put in place from their sources.
TEST_F(Compare, EachFileThatIsNotItsSourceConvertedOnceIsNamed)
{
    const auto source = [](const std::string& suffix, unsigned times) {
        return [=](const Compare& t) { t.sourceConverted(suffix, times); };
    };
    const auto mapTimes = [](unsigned times) {
        return ".map is its source converted " + std::to_string(times) + " times";
    };
    std::vector<FileCase> cases{
        {"map unconverted", source(".map", 0), {mapUnconverted}},
        {"map converted 7 times", source(".map", 7), {mapUnconverted}},
        {"map converted 9 times", source(".map", 9), {mapTwice}},
        {"map, one flip bit", [](const Compare& t) { t.flipBits("wsc/demo.map", 639 * 2 + 1, 0x40); },
         {neither(".map")}},
        {"tiles unconverted", source(".raw", 0), {tilesUnconverted}},
        {"tiles converted 2 times", source(".raw", 2), {tilesUnconverted}},
        {"tiles, one byte", [](const Compare& t) { t.flipBits("wsc/demo.raw", 515 * 32, 0xFF); }, {neither(".raw")}},
        {"palettes unconverted", source(".pal", 0), {palettesUnconverted}},
        {"palettes converted 2 times", source(".pal", 2), {palettesTwice}},
        {"palettes converted 6 times", source(".pal", 6), {".pal is its source converted 6 times"}},
        // From 7 on every colour is 0.
        {"palettes converted 7 times", source(".pal", 7),
         {".pal is its source converted 7 or more times (every colour black)"}},
        {"palettes converted 9 times", source(".pal", 9),
         {".pal is its source converted 7 or more times (every colour black)"}},
        {"palettes, one colour", [](const Compare& t) { t.flipBits("wsc/demo.pal", 15 * 32 + 2, 0x01); },
         {neither(".pal")}},
        // Tiles the conversion leaves as they are are both unconverted and converted once.
        {"tiles that conversion keeps",
         [](const Compare& t) {
             t.fill("gba/demo.raw", 0x11);
             t.fill("wsc/demo.raw", 0x11);
             t.sourceConverted(".map", 0);
         },
         {mapUnconverted}},
        // The tiles are compared whole, past what a picture can use and past the first megabyte.
        {"tiles longer than the source",
         [](const Compare& t) {
             t.lengthen("wsc/demo.raw", fs::file_size(t.at("wsc/demo.raw")) + 1, 0);
             t.sourceConverted(".map", 2);
         },
         {mapTwice, neither(".raw")}},
        {"tiles differing in their third megabyte",
         [](const Compare& t) {
             t.lengthen("gba/demo.raw", std::size_t{3} << 20, 0x12);
             t.lengthen("wsc/demo.raw", std::size_t{3} << 20, 0x21);
             t.flipBits("wsc/demo.raw", (std::size_t{5} << 19) + 1, 0x80);
             t.sourceConverted(".map", 0);
         },
         {mapUnconverted, neither(".raw")}},
    };
    for (unsigned times = 3; times <= 6; ++times)
        cases.push_back(
            {"map converted " + std::to_string(times) + " times", source(".map", times), {mapTimes(times)}});
    const std::string fileLineStart = "tileview: wsc/demo.";
    for (const auto& [what, prepare, fileLines] : cases) {
        SCOPED_TRACE(what);
        copyExample();
        convert({"-x", "wsc/demo"});
        prepare(*this);
        const RunResult result = compare();
        std::string expected;
        for (const std::string& line : fileLines)
            expected += "tileview: wsc/demo" + line + "\n";
        // The report of the differing cells, then these lines.
        const std::size_t start = result.errors.find(fileLineStart);
        ASSERT_NE(start, std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.substr(start), expected);
        EXPECT_EQ(result.errors.rfind("tileview: wsc/demo: ", 0), 0u) << result.errors;
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
    }
}

TEST_F(Compare, GroupsThatCannotBeDrawnGetTheDrawingMessages)
{
    const std::vector<FailingCase> cases{
        {"missing file", [](const Compare& t) { fs::remove(t.at("wsc/demo.pal")); }, {},
         "tileview: cannot read wsc/demo.pal: No such file or directory\n"},
        {"maps of different sizes", [](const Compare& t) { fs::resize_file(t.at("wsc/demo.map"), 640); }, {},
         "tileview: gba/demo.map holds 640 entries, but wsc/demo.map holds 320: the two cannot show the same screen\n"
         "tileview: wsc/demo.map is not its source, unconverted or converted any number of times\n"},
        {"tile beyond its file", [](const Compare& t) { fs::resize_file(t.at("wsc/demo.raw"), 512 * 32); },
         {}, "tileview: wsc/demo.map: cell 8 (column 8, row 0) uses tile 512, but wsc/demo.raw holds 512 tiles\n"
             "tileview: wsc/demo.raw is not its source, unconverted or converted any number of times\n"},
        {"both groups wrong: the first is named",
         [](const Compare& t) {
             fs::resize_file(t.at("gba/demo.raw"), 512 * 32);
             fs::resize_file(t.at("wsc/demo.raw"), 512 * 32);
         },
         {}, "tileview: gba/demo.map: cell 8 (column 8, row 0) uses tile 512, but gba/demo.raw holds 512 tiles\n"},
        {"width", [](const Compare&) {}, {"--width", "7"},
         "tileview: gba/demo.map holds 640 entries, not a multiple of the width of 7 cells\n"},
    };
    expectFailures(cases, [](const Compare& t) { t.convert({"-x", "wsc/demo"}); });
}

// A map converted twice mostly names palettes a small group does not hold: the cell that cannot
// be drawn is named, and what each file is of its source still said.
TEST_F(Compare, ConvertedTwiceAndCannotBeDrawnSaysWhatTheFilesAre)
{
    copyExample();
    // The sources made a group of two palettes, every cell in palette 0 or 1.
    Bytes map = folder.read("gba/demo.map");
    for (std::size_t i = 1; i < map.size(); i += 2)
        map[i] &= 0x1F;
    folder.write("gba/demo.map", map);
    lengthen("gba/demo.pal", 64, 0);
    for (const char* suffix : {".map", ".raw", ".pal"})
        copyOver(at(std::string("gba/demo") + suffix), at(std::string("wsc/demo") + suffix));
    convert({"-x", "wsc/demo", "-x", "wsc/demo"});
    const RunResult result = compare();
    EXPECT_EQ(result.errors,
              "tileview: wsc/demo.map: cell 1 (column 1, row 0) uses palette 4, but wsc/demo.pal holds 2 palettes\n"
              "tileview: wsc/demo.map is its source converted 2 times\n"
              "tileview: wsc/demo.raw is its source unconverted, or converted 2 times\n"
              "tileview: wsc/demo.pal is its source converted 2 times\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitStatus, 1);
}

// Maps of 1024 x 1024 cells would be two pictures of 192 MiB; compared a cell at a time, they
// take little more memory than their files.
TEST_F(Compare, LargeMapsAreComparedACellAtATime)
{
    copyExample();
    fs::resize_file(at("gba/demo.map"), std::size_t{2} << 20);
    copyOver(at("gba/demo.map"), at("wsc/demo.map"));
    convert({"-x", "wsc/demo"});
    RunOptions bounded;
    bounded.addressSpaceLimit = std::uint64_t{64} << 20;
    const RunResult result = view({"--compare", "-v", "--width", "1024", "gba/demo", "wsc/demo"}, bounded);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "gba/demo and wsc/demo show the same screen (1048576 cells)\n");
    EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(Compare, MalformedCommandLines)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--compare", "gba/demo"}, "expected a gba group and a wsc group, got 1 operand"},
        {{"--compare", "a", "b", "c"}, "expected a gba group and a wsc group, got 3 operands"},
        {{"--compare", "--layout", "gba", "a", "b"},
         "--layout does not go with --compare: the first group is read as gba, the second as wsc"},
        {{"--compare", "--scale", "2", "a", "b"}, "--scale does not go with --compare: no picture is written"},
        {{"--compare=yes", "a", "b"}, "option '--compare' takes no value"},
        {{"--compare", "--width", "0", "a", "b"}, "--width takes a number of cells from 1 to 65536, not '0'"},
        {{"-v", "--layout", "gba", "g", "a.png"}, "--verbose goes only with --compare"},
        {{"--compare", "-vv", "a", "b"}, "unrecognised option '-vv'"},
    };
    expectViewRefuses(cases);
}

} // namespace

} // namespace tileport
