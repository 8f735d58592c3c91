// ROM images from tileview --rom --sprite running in Mednafen: the sheet's frames as sprites over
// the backdrop, the X pad moving the sprite and A and B stepping the frame. Every pixel of the
// emulated screen is checked against what the test knows of the frames it made.
#include "tests/support/linux/emulator.hpp"
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <array>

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

class SpriteRomOnEmulator : public ToolTest {
protected:
    void SetUp() override
    {
        if (const std::string missing = missingEmulatorTools(); !missing.empty())
            GTEST_SKIP() << missing;
    }

    // Pixels of the screen unlike the frame at x, y over the backdrop; the first of them.
    std::size_t differences(const PngPixels& screen, const Frame& frame, std::size_t left, std::size_t top,
                            std::string& first) const
    {
        std::size_t count = 0;
        for (std::size_t y = 0; y < screenHeight; ++y)
            for (std::size_t x = 0; x < screenWidth; ++x) {
                std::size_t index = 0;
                if (x >= left && x < left + frame.size.width && y >= top && y < top + frame.size.height)
                    index = frame.pixels[(y - top) * frame.size.width + x - left];
                const Rgb expected = consoleColour(palette, index);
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

    Bytes palette = distinctPalette(16);
    std::vector<Frame> frames;
};

struct SheetCase {
    std::string what;
    Size size;
    unsigned count;
    std::vector<std::string> convertOptions;
    std::vector<std::string> romOptions;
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
        frames = patternedFrames(c.size, c.count, 15, 3);
        folder.write("gba.raw", sheetTiles(frames, 4));
        folder.write("gba.pal", palette);
        std::vector<std::string> convert{"--sprite", sizeText(c.size)};
        convert.insert(convert.end(), c.convertOptions.begin(), c.convertOptions.end());
        convert.insert(convert.end(), {"gba", "wsc"});
        const RunResult converted = conv(convert);
        ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
        std::vector<std::string> rom{"--rom", "--sprite", sizeText(c.size)};
        rom.insert(rom.end(), c.romOptions.begin(), c.romOptions.end());
        rom.insert(rom.end(), {"wsc", "s.wsc"});
        const RunResult made = view(rom);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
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

} // namespace

} // namespace tileport
