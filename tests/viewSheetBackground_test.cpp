// tileview --rom --sprite --background: refused, naming both, where the sheet and the converted
// background it is shown over need different display modes or share tiles or palettes; nothing
// is written; the blank tile beside a small map is none of the sprites'. What the image shows is
// checked in Mednafen (tests/linux).
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <filesystem>

namespace tileport {

namespace {

class SheetOverBackground : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        Bytes map;
        for (unsigned i = 0; i < 32 * 20; ++i) {
            map.push_back(static_cast<std::uint8_t>(i * 7 % 60));
            map.push_back(0);
        }
        folder.write("bg.map", map);
        folder.write("bg.raw", Bytes(60 * 32, 0x21));
        folder.write("bg.pal", distinctPalette(32));
        const std::vector<Frame> frames = patternedFrames({16, 16}, 2, 15, 1);
        folder.write("gba.raw", sheetTiles(frames, 4));
        folder.write("gba.pal", distinctPalette(16));
    }

    void convert(const std::vector<std::string>& arguments) const
    {
        const RunResult result = conv(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
    }
};

struct ClashCase {
    std::string what;
    std::vector<std::string> background; // tileconv's options for bg
    std::vector<std::string> sheet;      // tileconv's and tileview's for the sheet
    std::string error;
};

TEST_F(SheetOverBackground, RefusedWhereTheyClash)
{
    const std::vector<ClashCase> cases{
        {"tiles", {}, {"--tile-base", "59"},
         "tileview: bgw.raw fills tiles 0-59 and wsc.raw's sprites use tiles 59-"},
        {"palettes", {"--tile-base", "300", "--palette-base", "8"}, {"--palette-base", "9"},
         "tileview: bgw.pal fills palettes 8-9 and wsc.pal's sprites use palette 9: give one of them a palette "
         "base past the other's\n"},
        {"display modes", {"--tile-base", "300", "--tiles", "planar"}, {},
         "tileview: bgw.raw holds planar tiles and wsc.raw packed ones: the console shows screens and sprites in "
         "one display mode\n"},
    };
    for (const ClashCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> background = c.background;
        background.insert(background.end(), {"bg", "bgw"});
        convert(background);
        std::vector<std::string> sheet{"--sprite", "16x16"};
        sheet.insert(sheet.end(), c.sheet.begin(), c.sheet.end());
        sheet.insert(sheet.end(), {"gba", "wsc"});
        convert(sheet);
        std::vector<std::string> rom{"--rom", "--sprite", "16x16", "--background", "bgw"};
        rom.insert(rom.end(), c.sheet.begin(), c.sheet.end());
        rom.insert(rom.end(), {"wsc", "s.wsc"});
        const RunResult made = view(rom);
        EXPECT_EQ(made.exitStatus, 1);
        EXPECT_EQ(made.errors.substr(0, c.error.size()), c.error);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.wsc"));
    }
}

// Beside a map smaller than the screen the plane shows a tile of colour 0 alone, and never a slot
// the sprites' tiles take: here not the one below a background that fills tiles 512-1023, but
// the first the map leaves unused past them.
TEST_F(SheetOverBackground, BlankTileIsNoneOfTheSprites)
{
    Bytes map;
    for (unsigned i = 0; i < 10 * 6; ++i) {
        map.push_back(static_cast<std::uint8_t>(i));
        map.push_back(0);
    }
    folder.write("bg.map", map);
    folder.write("bg.raw", Bytes(512 * 32, 0x21));
    convert({"--width", "10", "--tile-base", "512", "bg", "bgw"});
    convert({"--sprite", "16x16", "gba", "wsc"});
    const RunResult made = view({"--rom", "--sprite", "16x16", "--background", "bgw", "wsc", "s.wsc"});
    ASSERT_EQ(made.exitStatus, 0) << made.errors;
    const Bytes image = folder.read("s.wsc");
    const auto wordAt = [&image](std::size_t offset) { return image[offset] | (image[offset + 1] << 8); };
    // The plane's segment is the twelfth word of the parameter block; cell (31, 0) lies past the map.
    const std::size_t plane = wordAt(image.size() - 0x1000 + 22) * 16 - (0x100000 - image.size());
    EXPECT_EQ(wordAt(plane + 31 * 2), 0x2000 | 60); // tile 572
}

TEST_F(SheetOverBackground, OnlyWithTheImageOfASheet)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--rom", "--background", "bg", "bg", "s.wsc"},
          {"--layout", "wsc", "--sprite", "16x16", "--background", "bg", "gba", "s.png"},
          {"--compare", "--sprite", "16x16", "--background", "bg", "gba", "gba"}}) {
        const RunResult result = view(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.errors.substr(0, result.errors.find('\n') + 1),
                  "tileview: --background goes only with --rom --sprite: the sheet's frames shown over it\n");
    }
}

} // namespace

} // namespace tileport
