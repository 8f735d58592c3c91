// ROM images from tileview --rom --sprite running in Mednafen: the sheet's frames as sprites over
// the backdrop or a converted background, the X pad moving the sprite and A and B stepping the
// frame. Every pixel of the emulated screen is checked against what the test knows of the frames
// and the background it made.
#include "tests/support/linux/emulator.hpp"
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <array>
#include <functional>
#include <random>

namespace tileport {

namespace {

constexpr std::size_t screenWidth = 224;
constexpr std::size_t screenHeight = 144;

using Rgb = std::array<std::uint8_t, 3>;

// A GBA colour as the console shows it once converted: each channel's top four bits, times 17.
Rgb consoleColour(const Bytes& palette, std::size_t index)
{
    const unsigned colour = palette.at(2 * index) | palette.at(2 * index + 1) << 8;
    return {static_cast<std::uint8_t>(((colour >> 1) & 0xF) * 17), static_cast<std::uint8_t>(((colour >> 6) & 0xF) * 17),
            static_cast<std::uint8_t>(((colour >> 11) & 0xF) * 17)};
}

struct SheetCase {
    std::string what;
    Size size;
    unsigned count;
    std::vector<std::string> convertOptions;
    std::vector<std::string> romOptions;
};

class SpriteRomOnEmulator : public ToolTest {
protected:
    void SetUp() override
    {
        if (const std::string missing = missingEmulatorTools(); !missing.empty())
            GTEST_SKIP() << missing;
    }

    // Pixels of the screen unlike the frame at left, top over what lies behind it; the first of them.
    std::size_t differences(const PngPixels& screen, const Frame& frame, std::size_t left, std::size_t top,
                            std::string& first) const
    {
        std::size_t count = 0;
        for (std::size_t y = 0; y < screenHeight; ++y)
            for (std::size_t x = 0; x < screenWidth; ++x) {
                std::size_t index = 0;
                if (x >= left && x < left + frame.size.width && y >= top && y < top + frame.size.height)
                    index = frame.pixels[(y - top) * frame.size.width + x - left];
                const Rgb expected = index != 0 ? consoleColour(palette, index) : behind(x, y);
                const std::uint8_t* got = &screen.rgb[3 * (y * screen.width + x)];
                if (Rgb{got[0], got[1], got[2]} == expected)
                    continue;
                if (count++ == 0)
                    first = "first at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                            std::to_string(got[0]) + " " + std::to_string(got[1]) + " " + std::to_string(got[2]) +
                            " instead of " + std::to_string(expected[0]) + " " + std::to_string(expected[1]) + " " +
                            std::to_string(expected[2]);
            }
        return count;
    }

    void expectShows(const PngPixels& screen, std::size_t f, std::size_t left, std::size_t top) const
    {
        ASSERT_EQ(screen.width, screenWidth);
        ASSERT_EQ(screen.height, screenHeight);
        std::string first;
        EXPECT_EQ(differences(screen, frames.at(f), left, top, first), 0u)
            << "frame " << f << " at " << left << ", " << top << "; " << first;
    }

    // The case's frames, patterned from seed, converted with its options into wsc and made into
    // the image s.wsc with the options given and then the case's.
    void makeImage(const SheetCase& c, unsigned seed, const std::vector<std::string>& romOptions)
    {
        frames = patternedFrames(c.size, c.count, 15, seed);
        folder.write("gba.raw", sheetTiles(frames, 4));
        folder.write("gba.pal", palette);
        std::vector<std::string> convert{"--sprite", sizeText(c.size)};
        convert.insert(convert.end(), c.convertOptions.begin(), c.convertOptions.end());
        convert.insert(convert.end(), {"gba", "wsc"});
        const RunResult converted = conv(convert);
        ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
        std::vector<std::string> rom{"--rom", "--sprite", sizeText(c.size)};
        rom.insert(rom.end(), romOptions.begin(), romOptions.end());
        rom.insert(rom.end(), c.romOptions.begin(), c.romOptions.end());
        rom.insert(rom.end(), {"wsc", "s.wsc"});
        const RunResult made = view(rom);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
    }

    Bytes palette = distinctPalette(16);
    std::vector<Frame> frames;
    // What shows where no sprite pixel is: the backdrop, colour 0 of the sheet's palette.
    std::function<Rgb(std::size_t, std::size_t)> behind = [this](std::size_t, std::size_t) {
        return consoleColour(palette, 0);
    };
};

// A Game Boy Advance background of width x height cells over tiles random pixels (colour 0
// among them) in two palettes unlike the sheet's; cell i shows tile i * 7, flips i % 4 and
// palette i % 2.
struct GbaBackground {
    std::size_t width = 32;
    std::size_t height = 20;
    Bytes map;
    Bytes tiles;
    Bytes palettes;

    explicit GbaBackground(std::size_t tileCount)
    {
        std::mt19937 random(7);
        tiles.resize(tileCount * 32);
        for (auto& byte : tiles)
            byte = static_cast<std::uint8_t>(random());
        for (unsigned i = 0; i < 32; ++i) {
            const std::uint16_t colour = gbaColour(200 + i * 3);
            palettes.push_back(static_cast<std::uint8_t>(colour & 0xFF));
            palettes.push_back(static_cast<std::uint8_t>(colour >> 8));
        }
        for (std::size_t i = 0; i < width * height; ++i) {
            const auto entry = static_cast<std::uint16_t>((i * 7 % tileCount) | (i % 4) << 10 | (i % 2) << 12);
            map.push_back(static_cast<std::uint8_t>(entry & 0xFF));
            map.push_back(static_cast<std::uint8_t>(entry >> 8));
        }
    }

    // The console's colour at screen pixel x, y with the map's top-left corner at the screen's:
    // colour 0 of a tile shows the backdrop, colour 0 of the first palette.
    [[nodiscard]] Rgb colourAt(std::size_t x, std::size_t y) const
    {
        const std::size_t cell = y / 8 * width + x / 8;
        const unsigned entry = map[2 * cell] | map[2 * cell + 1] << 8;
        const std::size_t px = entry & 0x400 ? 7 - x % 8 : x % 8;
        const std::size_t py = entry & 0x800 ? 7 - y % 8 : y % 8;
        const std::uint8_t byte = tiles[(entry & 0x3FF) * 32 + py * 4 + px / 2];
        const unsigned index = px % 2 ? byte >> 4 : byte & 0xF;
        return consoleColour(palettes, index == 0 ? 0 : (entry >> 12) * 16 + index);
    }

    void writeTo(const ScratchFolder& folder, const std::string& name) const
    {
        folder.write(name + ".map", map);
        folder.write(name + ".raw", tiles);
        folder.write(name + ".pal", palettes);
    }
};

// Frame 0 at the middle of the screen; moved by the X pad; the next frame, and the one before
// frame 0, the last, by A and B. Frames sharing the tile file, frames with runs of their own
// copied to the tile base as they show, tiles planar from bases.
TEST_F(SpriteRomOnEmulator, FramesShowWhereThePadMovesThem)
{
    const std::vector<SheetCase> cases{
        {"shared tiles", {32, 32}, 3, {}, {}},
        {"frame by frame", {32, 16}, 4, {"--frame-by-frame", "--tile-base", "100"}, {"--tile-base", "100"}},
        {"planar from bases",
         {16, 32},
         3,
         {"--tiles", "planar", "--tile-base", "490", "--palette-base", "15"},
         {"--tiles", "planar", "--tile-base", "490", "--palette-base", "15"}},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const SheetCase& c = cases[n];
        SCOPED_TRACE(c.what);
        makeImage(c, 3, {});
        if (HasFatalFailure())
            return;
        const std::size_t left = (screenWidth - c.size.width) / 2;
        const std::size_t top = (screenHeight - c.size.height) / 2;
        EmulatorRun emulator(folder.path() / "s.wsc", folder.path() / ("mednafen-" + std::to_string(n)));
        expectShows(emulator.snapshot(), 0, left, top);
        emulator.press(xPad::right, 5);
        emulator.press(xPad::down, 3);
        emulator.press(button::a);
        expectShows(emulator.snapshot(), 1, left + 5, top + 3);
        emulator.press(xPad::left, 9);
        emulator.press(xPad::up, 2);
        emulator.press(button::b, 2);
        expectShows(emulator.snapshot(), c.count - 1, left - 4, top + 1);
    }
}

// Over a converted background on screen 1, read as its description says (tiles from 300,
// packed or planar): the sprites in front of it, its colour 0 the backdrop, a frame of pieces with a run of
// their own copied to the sheet's tile base as it shows.
TEST_F(SpriteRomOnEmulator, FramesShowOverTheBackgroundTheyGoWith)
{
    const std::vector<SheetCase> cases{
        {"packed", {32, 32}, 3, {}, {}},
        {"planar, frame by frame", {16, 16}, 4, {"--tiles", "planar", "--frame-by-frame", "--tile-base", "40"},
         {"--tiles", "planar", "--tile-base", "40"}},
        // Without the bit that puts them in front of screen 2, sprites are still in front of screen 1.
        {"behind screen 2", {16, 32}, 3, {"--behind", "--palette-base", "12"}, {"--palette-base", "12"}},
    };
    const GbaBackground background(60);
    background.writeTo(folder, "bg");
    behind = [&background](std::size_t x, std::size_t y) { return background.colourAt(x, y); };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const SheetCase& c = cases[n];
        SCOPED_TRACE(c.what);
        const bool planar = n == 1;
        std::vector<std::string> convertBackground{"--tile-base", "300"};
        if (planar)
            convertBackground.insert(convertBackground.end(), {"--tiles", "planar"});
        convertBackground.insert(convertBackground.end(), {"bg", "bgw"});
        const RunResult backgroundConverted = conv(convertBackground);
        ASSERT_EQ(backgroundConverted.exitStatus, 0) << backgroundConverted.errors;
        makeImage(c, 5, {"--background", "bgw"});
        if (HasFatalFailure())
            return;
        const std::size_t left = (screenWidth - c.size.width) / 2;
        const std::size_t top = (screenHeight - c.size.height) / 2;
        EmulatorRun emulator(folder.path() / "s.wsc", folder.path() / ("mednafen-bg-" + std::to_string(n)));
        expectShows(emulator.snapshot(), 0, left, top);
        emulator.press(xPad::right, 37);
        emulator.press(xPad::up, 20);
        emulator.press(button::a);
        expectShows(emulator.snapshot(), 1, left + 37, top - 20);
    }
}

} // namespace

} // namespace tileport
