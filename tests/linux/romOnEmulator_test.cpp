// ROM images from tileview --rom running in Mednafen: at start and after moving with the X pad,
// the emulated screen is, pixel for pixel, the window of tileview's own --backdrop picture.
#include "convert/mapEntry.hpp"
#include "tests/support/linux/emulator.hpp"
#include "tests/support/romGroups.hpp"
#include "tests/support/toolTest.hpp"
#include "tests/support/wideGroups.hpp"

#include <array>
#include <optional>

namespace tileport {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t screenWidth = 224;
constexpr std::size_t screenHeight = 144;

class RomOnEmulator : public ToolTest {
protected:
    void SetUp() override
    {
        if (const std::string missing = missingEmulatorTools(); !missing.empty())
            GTEST_SKIP() << missing;
    }

    // g.wsc and the --backdrop picture of the group g; of its first pictureRows rows alone, when
    // given, so that a large map's picture is quick to draw.
    // The options say how the files are stored (planar tiles, bases); the picture is drawn with them.
    void makeImageAndPicture(const RomGroup& group, std::size_t pictureRows = 0,
                             const std::vector<std::string>& options = {})
    {
        group.writeTo(folder, "g");
        width_ = std::to_string(group.width);
        std::vector<std::string> arguments{"--rom", "--width", width_};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"g", "g.wsc"});
        const RunResult rom = view(arguments);
        ASSERT_EQ(rom.exitStatus, 0) << rom.errors;
        if (pictureRows == 0) {
            usePicture("g", options);
            return;
        }
        RomGroup top = group;
        top.map.resize(group.width * pictureRows * 2);
        top.writeTo(folder, "top");
        usePicture("top", options);
    }

    void usePicture(const std::string& name, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments{"--backdrop", "--layout", "wsc", "--width", width_};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {name, name + ".png"});
        const RunResult drawn = view(arguments);
        ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
        picture_ = readPng(folder.path() / (name + ".png"));
        // Colour 0 of the file's first palette is the backdrop, from a palette base too.
        const Bytes palettes = folder.read(name + ".pal");
        const auto channel = [&](int shift) {
            return static_cast<std::uint8_t>(((palettes[0] | (palettes[1] << 8)) >> shift & 0x0F) * 17);
        };
        backdrop_ = {channel(8), channel(4), channel(0)};
    }

    EmulatorRun start(const std::string& image = "g.wsc") const
    {
        return EmulatorRun(folder.path() / image, folder.path() / "mednafen");
    }

    // Pixels of the screen unlike the picture's window with its top-left at map cell
    // (column, row), the screen beyond the picture showing the backdrop; the first of them.
    // With no first asked for, it stops at the first.
    std::size_t differences(const PngPixels& screen, std::size_t column, std::size_t row, std::string* first) const
    {
        std::size_t count = 0;
        for (std::size_t y = 0; y < screenHeight; ++y)
            for (std::size_t x = 0; x < screenWidth; ++x) {
                const std::size_t px = column * 8 + x;
                const std::size_t py = row * 8 + y;
                std::array<std::uint8_t, 3> expected = backdrop_;
                if (px < picture_.width && py < picture_.height)
                    for (std::size_t c = 0; c < 3; ++c)
                        expected[c] = picture_.rgb[3 * (py * picture_.width + px) + c];
                const std::uint8_t* got = &screen.rgb[3 * (y * screen.width + x)];
                if (got[0] == expected[0] && got[1] == expected[1] && got[2] == expected[2])
                    continue;
                if (first == nullptr)
                    return 1;
                if (count++ == 0)
                    *first = "first at screen pixel " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                             std::to_string(got[0]) + " " + std::to_string(got[1]) + " " + std::to_string(got[2]) +
                             " instead of " + std::to_string(expected[0]) + " " + std::to_string(expected[1]) +
                             " " + std::to_string(expected[2]);
            }
        return count;
    }

    void expectShows(const PngPixels& screen, std::size_t column, std::size_t row) const
    {
        ASSERT_EQ(screen.width, screenWidth);
        ASSERT_EQ(screen.height, screenHeight);
        std::string first;
        EXPECT_EQ(differences(screen, column, row, &first), 0u)
            << "pixels unlike the window at column " << column << ", row " << row << "; " << first;
    }

    // The view position among those given that the screen shows exactly, if any.
    std::optional<std::pair<std::size_t, std::size_t>> findWindow(const PngPixels& screen, std::size_t lastColumn,
                                                                  std::size_t lastRow) const
    {
        for (std::size_t row = 0; row <= lastRow; ++row)
            for (std::size_t column = 0; column <= lastColumn; ++column)
                if (differences(screen, column, row, nullptr) == 0)
                    return std::pair{column, row};
        return std::nullopt;
    }

    std::string width_;
    PngPixels picture_;
    std::array<std::uint8_t, 3> backdrop_{};
};

// 40 x 36 cells: wider and taller than the 32 x 32-cell plane, so moving writes cells into
// plane columns and rows that wrap; tiles from both banks, every flip and palette on screen.
TEST_F(RomOnEmulator, MapLargerThanThePlaneScrollsToItsEdges)
{
    makeImageAndPicture(randomRomGroup(40, 36));
    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.press(xPad::right, 3);
    emulator.press(xPad::down, 2);
    expectShows(emulator.snapshot(), 3, 2);
    emulator.press(xPad::left);
    emulator.press(xPad::up);
    expectShows(emulator.snapshot(), 2, 1);
    // Held, the key repeats up to the map's edge, 40 - 28 columns and 36 - 18 rows in.
    emulator.hold(xPad::right, 1.2);
    expectShows(emulator.snapshot(), 12, 1);
    emulator.hold(xPad::down, 1.2);
    expectShows(emulator.snapshot(), 12, 18);
}

// A key held through the emulated machine's own frames (75.47 a second), stepped one at a time,
// so that the host's load does not change how long the program sees it held. For 11 frames
// (150 ms) the view moves one cell; for 75 (1 s) it moves at the press, 19 frames later (1/4 s)
// and every 4 frames after: at frames 1, 20, 24, ..., 72, 15 cells. 64 x 20 cells: 36 columns
// to go, so that a quicker repeat shows too.
TEST_F(RomOnEmulator, HeldKeyRepeatsAfterAQuarterSecondThenEveryFourFrames)
{
    using Cell = std::pair<std::size_t, std::size_t>;
    makeImageAndPicture(randomRomGroup(64, 20));
    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.holdFrames(xPad::right, 11);
    EXPECT_EQ(findWindow(emulator.snapshot(), 36, 0), Cell(1, 0));
    emulator.holdFrames(xPad::right, 75);
    EXPECT_EQ(findWindow(emulator.snapshot(), 36, 0), Cell(1 + 15, 0));
}

// 10 x 6 cells: the pad moves nothing, and the screen beyond the map shows the backdrop.
TEST_F(RomOnEmulator, MapSmallerThanTheScreenStaysPut)
{
    makeImageAndPicture(randomRomGroup(10, 6, 20, 3));
    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.press(xPad::right, 2);
    emulator.press(xPad::down, 2);
    emulator.press(xPad::left);
    expectShows(emulator.snapshot(), 0, 0);
}

// 512 x 512 cells fill a 1 MiB image; held keys carry the view past the plane's edges and its
// bottom rows past the first 64 KiB of the map (row 32 starts beyond physical 0x50000).
TEST_F(RomOnEmulator, LargestImageScrollsAcrossTheMap)
{
    makeImageAndPicture(randomRomGroup(512, 512), 100);
    ASSERT_EQ(fs::file_size(folder.path() / "g.wsc"), std::size_t{1} << 20);
    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.press(xPad::right, 2);
    emulator.press(xPad::down, 2);
    expectShows(emulator.snapshot(), 2, 2);
    emulator.hold(xPad::down, 1.2);
    emulator.hold(xPad::right, 1.2);
    const PngPixels far = emulator.snapshot();
    const auto found = findWindow(far, 80, 80);
    ASSERT_TRUE(found) << "the screen shows no window of the map's first 80 x 80 cells";
    EXPECT_GE(found->first, 15u);
    EXPECT_GE(found->second, 15u);
}

struct EdgeShape {
    std::size_t width;
    std::size_t height;
    int rightPresses;
    int downPresses;
    std::size_t column; // where the view then is
    std::size_t row;
};

void PrintTo(const EdgeShape& shape, std::ostream* out)
{
    *out << shape.width << " x " << shape.height;
}

class RomOnEmulatorEdges : public RomOnEmulator, public ::testing::WithParamInterface<EdgeShape> {};

// Maps the size of the screen, one cell more, the plane and one more, and the longest side the
// image takes: the view goes up to the last cell and no further, on each axis on its own.
TEST_P(RomOnEmulatorEdges, ViewGoesToTheLastCellAndNoFurther)
{
    const auto& [width, height, rightPresses, downPresses, column, row] = GetParam();
    // Fewer tiles than 1024, so that one is left for the backdrop beside a narrow map.
    makeImageAndPicture(randomRomGroup(width, height, 1000), std::min<std::size_t>(height, 40));
    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.press(xPad::right, rightPresses);
    emulator.press(xPad::down, downPresses);
    expectShows(emulator.snapshot(), column, row);
}

INSTANTIATE_TEST_SUITE_P(ScreenPlaneAndLongestSide, RomOnEmulatorEdges,
                         ::testing::Values(EdgeShape{28, 18, 2, 2, 0, 0}, EdgeShape{29, 19, 2, 2, 1, 1},
                                           EdgeShape{32, 32, 5, 2, 4, 2}, EdgeShape{33, 33, 6, 16, 5, 15},
                                           EdgeShape{65535, 5, 3, 2, 3, 0}, EdgeShape{5, 65535, 2, 3, 0, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

class RomOnEmulatorBlocks : public RomOnEmulator, public ::testing::WithParamInterface<std::pair<std::size_t, std::size_t>> {};

// A map stored in screen blocks, shown with --blocks: the game's screen, row by row as the test
// laid it before storing it in blocks, from its top-left corner across the top to the far one
// and back along the bottom, so that every block is seen where it belongs.
TEST_P(RomOnEmulatorBlocks, ShowsTheScreenAcrossItsBlocks)
{
    const auto [width, height] = GetParam();
    const RomGroup rows = randomRomGroup(width, height);
    rows.writeTo(folder, "rows");
    inScreenBlocks(rows).writeTo(folder, "g");
    width_ = std::to_string(width);
    const RunResult rom = view({"--rom", "--blocks", "--width", width_, "g", "g.wsc"});
    ASSERT_EQ(rom.exitStatus, 0) << rom.errors;
    usePicture("rows");

    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.press(xPad::right, 2);
    emulator.press(xPad::down, 2);
    expectShows(emulator.snapshot(), 2, 2);
    emulator.hold(xPad::right, 3);
    expectShows(emulator.snapshot(), width - 28, 2);
    emulator.hold(xPad::down, 4);
    expectShows(emulator.snapshot(), width - 28, height - 18);
    emulator.hold(xPad::left, 3);
    expectShows(emulator.snapshot(), 0, height - 18);
}

INSTANTIATE_TEST_SUITE_P(WideAndSquare, RomOnEmulatorBlocks,
                         ::testing::Values(std::pair<std::size_t, std::size_t>{64, 32},
                                           std::pair<std::size_t, std::size_t>{64, 64}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

struct StoredAs {
    std::string name;
    std::vector<std::string> options;
    std::size_t tileBase;
    std::size_t paletteBase;
};

void PrintTo(const StoredAs& stored, std::ostream* out)
{
    *out << stored.name;
}

class RomOnEmulatorStorage : public RomOnEmulator, public ::testing::WithParamInterface<StoredAs> {};

// Planar tiles, shown in the planar display mode, and tiles and palettes from a base, placed
// where the entries name them: the screen at the map's top-left corner and at its far one.
TEST_P(RomOnEmulatorStorage, ShowsTheScreenAtBothFarCorners)
{
    const auto& [name, options, tileBase, paletteBase] = GetParam();
    RomGroup group = randomRomGroup(40, 36, 300, 4, 11);
    for (std::size_t i = 0; i < group.map.size(); i += 2) {
        MapCell cell = readWscMapEntry(static_cast<std::uint16_t>(group.map[i] | (group.map[i + 1] << 8)));
        cell.tile = static_cast<std::uint16_t>(cell.tile + tileBase);
        cell.palette = static_cast<std::uint8_t>(cell.palette + paletteBase);
        const std::uint16_t entry = writeWscMapEntry(cell);
        group.map[i] = static_cast<std::uint8_t>(entry & 0xFF);
        group.map[i + 1] = static_cast<std::uint8_t>(entry >> 8);
    }
    makeImageAndPicture(group, 0, options);
    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.hold(xPad::right, 1.2);
    emulator.hold(xPad::down, 1.2);
    expectShows(emulator.snapshot(), 40 - 28, 36 - 18);
}

INSTANTIATE_TEST_SUITE_P(PlanarAndBased, RomOnEmulatorStorage,
                         ::testing::Values(StoredAs{"Planar", {"--tiles", "planar"}, 0, 0},
                                           StoredAs{"TileAndPaletteBase", {"--tile-base", "700", "--palette-base", "12"},
                                                    700, 12}),
                         [](const auto& info) { return info.param.name; });

class RomOnEmulatorEightBit : public RomOnEmulator, public ::testing::WithParamInterface<bool> {};

// 8-bit tiles under a regular map (40 x 36 cells) and an affine one (32 x 32, a square told by
// its size), converted in memory: the screen at both far corners shows the colours the test
// knows each pixel to have, cut to the console's four bits a channel.
TEST_P(RomOnEmulatorEightBit, ConvertedInMemoryShowsItsScreenAtBothFarCorners)
{
    const bool affine = GetParam();
    const WideScreen screen(affine ? 32 : 40, affine ? 32 : 36);
    if (affine)
        screen.writeGbaAffine(folder, "g");
    else
        screen.writeGbaEightBit(folder, "g");
    const RunResult rom = affine ? view({"--rom", "--layout", "gba", "--affine", "g", "g.wsc"})
                                 : view({"--rom", "--layout", "gba", "--bits", "8", "--width", "40", "g", "g.wsc"});
    ASSERT_EQ(rom.exitStatus, 0) << rom.errors;
    EXPECT_EQ(rom.errors, "");
    picture_ = {screen.width * 8, screen.height * 8, screen.expectedPicture(true, affine)};
    const ColourChannels zero = readGbaColour(screen.colours[0]);
    backdrop_ = {widenFourBits(static_cast<std::uint8_t>(zero.red >> 1)),
                 widenFourBits(static_cast<std::uint8_t>(zero.green >> 1)),
                 widenFourBits(static_cast<std::uint8_t>(zero.blue >> 1))};

    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.hold(xPad::right, 1.2);
    emulator.hold(xPad::down, 1.2);
    expectShows(emulator.snapshot(), screen.width - 28, screen.height - 18);
}

// An 8-bit group converted by tileconv into planar tiles from tile 512 and palette 12, as a
// program that keeps its font and sprites below them loads it: the image made of the files it
// wrote, read with the same options, shows at both far corners tileview's backdrop picture of
// them, which is the colours the test gave.
TEST_F(RomOnEmulator, TileconvPlanarGroupFromBasesShowsItsScreen)
{
    const WideScreen screen(40, 36);
    screen.writeGbaEightBit(folder, "gba");
    const std::vector<std::string> storage{"--tiles", "planar", "--tile-base", "512", "--palette-base", "12"};
    std::vector<std::string> convert{"--bits", "8", "--width", "40"};
    convert.insert(convert.end(), storage.begin(), storage.end());
    convert.insert(convert.end(), {"gba", "g"});
    const RunResult converted = conv(convert);
    ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
    std::vector<std::string> rom{"--rom", "--width", "40"};
    rom.insert(rom.end(), storage.begin(), storage.end());
    rom.insert(rom.end(), {"g", "g.wsc"});
    const RunResult made = view(rom);
    ASSERT_EQ(made.exitStatus, 0) << made.errors;
    width_ = "40";
    usePicture("g", storage);
    EXPECT_EQ(picture_.rgb, screen.expectedPicture(true, false));

    EmulatorRun emulator = start();
    expectShows(emulator.snapshot(), 0, 0);
    emulator.hold(xPad::right, 1.2);
    emulator.hold(xPad::down, 1.2);
    expectShows(emulator.snapshot(), 40 - 28, 36 - 18);
}

INSTANTIATE_TEST_SUITE_P(RegularAndAffine, RomOnEmulatorEightBit, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Affine" : "Regular"); });

// Game Boy Advance files made into an image in memory: the same bytes as the image of the
// files tileport converted, and on screen what the converted files' picture shows. 30 x 12
// cells: wider than the screen, so the view moves across, and shorter, so it does not move
// down, and the backdrop shows below the map (through a tile no cell uses, cleared).
TEST_F(RomOnEmulator, GbaLayoutImageShowsTheConvertedScreen)
{
    RomGroup group = randomRomGroup(30, 12, 1024, 16, 7);
    for (std::size_t i = 0; i < group.map.size(); ++i)
        group.map[i] = static_cast<std::uint8_t>(group.map[i] * 131 + i);
    for (std::size_t i = 1; i < group.palettes.size(); i += 2)
        group.palettes[i] &= 0x7F;
    group.writeTo(folder, "g");
    width_ = "30";
    ASSERT_EQ(view({"--rom", "--layout", "gba", "--width", "30", "g", "gba.wsc"}).exitStatus, 0);
    ASSERT_EQ(run({"-x", "g"}).exitStatus, 0);
    ASSERT_EQ(view({"--rom", "--width", "30", "g", "g.wsc"}).exitStatus, 0);
    EXPECT_EQ(folder.read("gba.wsc"), folder.read("g.wsc"));
    usePicture("g");

    EmulatorRun emulator = start("gba.wsc");
    expectShows(emulator.snapshot(), 0, 0);
    emulator.press(xPad::right, 3); // two columns to the edge
    emulator.press(xPad::down);
    expectShows(emulator.snapshot(), 2, 0);
}

} // namespace

} // namespace tileport
