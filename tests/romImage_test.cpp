// The bytes of tileview --rom images: size, footer, checksum, and the group's data where the
// console program reads it; the limits; the same errors as pictures.
#include "tests/support/romGroups.hpp"
#include "tests/support/toolTest.hpp"

#include <algorithm>

namespace tileport {

namespace fs = std::filesystem;

namespace {

std::size_t wordAt(const Bytes& bytes, std::size_t offset)
{
    return bytes[offset] | (bytes[offset + 1] << 8);
}

// The image's offset of a physical address in the linear window 0x40000-0xFFFFF, whose top
// shows the image's last byte.
std::size_t imageOffset(std::size_t imageSize, std::size_t physical)
{
    return physical - (0x100000 - imageSize);
}

// Where map entry (0, 0) is, as the parameter block at the program's start gives it.
std::size_t mapOffset(const Bytes& image)
{
    const std::size_t program = image.size() - 0x1000;
    return imageOffset(image.size(), wordAt(image, program + 4) | (wordAt(image, program + 6) << 16));
}

class RomImage : public ToolTest {
protected:
    Bytes makeImage(const RomGroup& group)
    {
        group.writeTo(folder, "g");
        const RunResult result = view({"--rom", "--width", std::to_string(group.width), "g", "g.wsc"});
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.output + result.errors, "");
        return folder.read("g.wsc");
    }
};

struct SizeCase {
    std::size_t width;
    std::size_t height;
    std::size_t imageSize;
    std::uint8_t sizeCode;
};

TEST_F(RomImage, FooterAndDataWhereTheProgramReadsThem)
{
    const std::vector<SizeCase> cases{
        {32, 20, 128 << 10, 0x00},    // the example group's shape
        {64, 732, 128 << 10, 0x00},   // the most a 128 KiB image holds
        {64, 733, 256 << 10, 0x01},
        {256, 256, 256 << 10, 0x01},
        {480, 480, 512 << 10, 0x02},
        {512, 512, 1 << 20, 0x03},
        {256, 1463, 1 << 20, 0x03},   // the most any image holds: 374528 entries
    };
    for (const auto& [width, height, imageSize, sizeCode] : cases) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const RomGroup group = randomRomGroup(width, height, 700, 13);
        const Bytes image = makeImage(group);
        ASSERT_EQ(image.size(), imageSize);

        // Far jump to FF00:0020, maintenance, publisher, colour, game id, version, size code, no
        // save memory, horizontal with 16-bit one-cycle ROM, mapper, then the checksum.
        const std::size_t footer = imageSize - 16;
        EXPECT_EQ(Bytes(image.begin() + footer, image.end() - 2),
                  (Bytes{0xEA, 0x20, 0x00, 0x00, 0xFF, 0, 0, 1, 0, 0, sizeCode, 0, 0x04, 0}));
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i + 2 < image.size(); ++i)
            sum = static_cast<std::uint16_t>(sum + image[i]);
        EXPECT_EQ(wordAt(image, imageSize - 2), sum);

        // The jump lands after the parameter block, on the program's first instruction (cli).
        const std::size_t program = imageOffset(imageSize, 0xFF000);
        EXPECT_EQ(image[program + 0x20], 0xFA);
        // imageSize is a structured binding, which clang before 16 cannot capture by itself.
        const auto segmentOffset = [&, size = imageSize](std::size_t word) {
            return imageOffset(size, wordAt(image, program + word) << 4);
        };
        const std::size_t tiles = segmentOffset(0);
        Bytes tileArea(group.tiles);
        tileArea.resize(1024 * 32, 0);
        EXPECT_TRUE(std::equal(tileArea.begin(), tileArea.end(), image.begin() + static_cast<std::ptrdiff_t>(tiles)));
        const std::size_t palettes = segmentOffset(2);
        Bytes paletteArea(group.palettes);
        paletteArea.resize(16 * 32, 0);
        EXPECT_TRUE(std::equal(paletteArea.begin(), paletteArea.end(),
                               image.begin() + static_cast<std::ptrdiff_t>(palettes)));
        const std::size_t map = mapOffset(image);
        ASSERT_LE(map + group.map.size(), program);
        EXPECT_TRUE(std::equal(group.map.begin(), group.map.end(), image.begin() + static_cast<std::ptrdiff_t>(map)));
        // The map's width, the view's last column and row, the columns and rows on screen.
        EXPECT_EQ(wordAt(image, program + 8), width);
        EXPECT_EQ(wordAt(image, program + 10), width > 28 ? width - 28 : 0);
        EXPECT_EQ(wordAt(image, program + 12), height > 18 ? height - 18 : 0);
        EXPECT_EQ(wordAt(image, program + 14), std::min<std::size_t>(width, 28));
        EXPECT_EQ(wordAt(image, program + 16), std::min<std::size_t>(height, 18));
    }
}

// A map stored in screen blocks is in the image row by row across the whole screen, as the
// program reads it: the rows the test laid out before storing them in blocks.
TEST_F(RomImage, MapInScreenBlocksIsHeldRowByRow)
{
    for (const std::size_t height : {32, 64}) {
        SCOPED_TRACE(height);
        const RomGroup rows = randomRomGroup(64, height);
        inScreenBlocks(rows).writeTo(folder, "g");
        const RunResult result = view({"--rom", "--blocks", "--width", "64", "g", "g.wsc"});
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
        const Bytes image = folder.read("g.wsc");
        const auto map = image.begin() + static_cast<std::ptrdiff_t>(mapOffset(image));
        EXPECT_EQ(Bytes(map, map + static_cast<std::ptrdiff_t>(rows.map.size())), rows.map);
    }
}

// Beside a map smaller than the screen the plane shows a tile of colour 0 alone: a slot the file
// does not fill, else a blank tile of the file's, else one no cell uses, cleared in the image.
TEST_F(RomImage, BlankTileForCellsBeyondTheMap)
{
    const auto blankEntry = [](const Bytes& image) { return wordAt(image, image.size() - 0x1000 + 0x12); };
    const auto tileInImage = [](const Bytes& image, std::size_t tile) {
        const std::size_t at = wordAt(image, image.size() - 0x1000) * 16 - (0x100000 - image.size()) + tile * 32;
        return Bytes(image.begin() + static_cast<std::ptrdiff_t>(at), image.begin() + static_cast<std::ptrdiff_t>(at + 32));
    };
    EXPECT_EQ(blankEntry(makeImage(randomRomGroup(10, 6, 20, 3))), 0x21FFu); // tile 1023

    // All 1024 tiles in the file, each used once by a map of one row.
    RomGroup full = randomRomGroup(1024, 1);
    for (std::size_t i = 0; i < 1024; ++i) {
        const auto entry = static_cast<std::uint16_t>((i & 0x1FF) | ((i & 0x200) << 4));
        full.map[2 * i] = static_cast<std::uint8_t>(entry & 0xFF);
        full.map[2 * i + 1] = static_cast<std::uint8_t>(entry >> 8);
        full.tiles[i * 32] |= 1; // no tile is blank
    }
    full.writeTo(folder, "g");
    fs::remove(folder.path() / "g.wsc");
    const RunResult refused = view({"--rom", "--width", "1024", "g", "g.wsc"});
    EXPECT_EQ(refused.errors, "tileview: g.map uses all 1024 tiles and g.raw has none of colour 0 alone: a ROM "
                              "image needs one to show the backdrop beside a map smaller than the screen\n");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_FALSE(fs::exists(folder.path() / "g.wsc"));

    RomGroup withBlank = full;
    std::fill_n(withBlank.tiles.begin() + 700 * 32, 32, 0);
    EXPECT_EQ(blankEntry(makeImage(withBlank)), 0x20BCu); // tile 700

    RomGroup oneUnused = full;
    oneUnused.map[2 * 5] = 6; // tile 5 no longer used
    const Bytes image = makeImage(oneUnused);
    EXPECT_EQ(blankEntry(image), 5u);
    EXPECT_EQ(tileInImage(image, 5), Bytes(32, 0));
    EXPECT_EQ(tileInImage(image, 6), Bytes(full.tiles.begin() + 6 * 32, full.tiles.begin() + 7 * 32));
}

TEST_F(RomImage, GroupsTooLargeForAnImage)
{
    const std::vector<std::tuple<std::size_t, std::size_t, std::string>> cases{
        {256, 1464, "tileview: g.map holds 374784 entries, more than the 374528 a ROM image holds\n"},
        {1, 65536, "tileview: g.map is 1 x 65536 cells; a ROM image shows at most 65535 cells a side\n"},
        {65536, 1, "tileview: g.map is 65536 x 1 cells; a ROM image shows at most 65535 cells a side\n"},
    };
    for (const auto& [width, height, message] : cases) {
        SCOPED_TRACE(message);
        randomRomGroup(width, height, 4, 1).writeTo(folder, "g");
        const RunResult result = view({"--rom", "--width", std::to_string(width), "g", "g.wsc"});
        EXPECT_EQ(result.errors, message);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(fs::exists(folder.path() / "g.wsc"));
    }
    // A map larger than tileview reads of it is counted whole.
    fs::resize_file(folder.path() / "g.map", std::uintmax_t{16} << 20);
    const RunResult huge = view({"--rom", "--width", "32", "g", "g.wsc"});
    EXPECT_EQ(huge.errors, "tileview: g.map holds 8388608 entries, more than the 374528 a ROM image holds\n");
    EXPECT_EQ(huge.exitStatus, 1);
}

// Files that cannot be drawn as a picture cannot be made into an image, with the same message,
// in either layout: Game Boy Advance files are named by what they hold before conversion.
TEST_F(RomImage, SameErrorsAsAPicture)
{
    const RomGroup good = randomRomGroup(4, 2, 513, 2);
    std::vector<std::pair<std::string, RomGroup>> cases;
    RomGroup oddBytes = good;
    oddBytes.map.push_back(0);
    cases.emplace_back("bytes", oddBytes);
    RomGroup oddEntries = good;
    oddEntries.map.resize(10);
    cases.emplace_back("entries", oddEntries);
    RomGroup empty = good;
    empty.map.clear();
    cases.emplace_back("empty", empty);
    RomGroup tileBeyond = good;
    tileBeyond.map[6] = 0x01;
    tileBeyond.map[7] = 0x22; // bank 1 tile 1, 513 in the wsc layout; 513 + palette 2 in gba
    cases.emplace_back("tile", tileBeyond);
    RomGroup paletteBeyond = good;
    paletteBeyond.palettes.resize(32);
    cases.emplace_back("palette", paletteBeyond);
    for (const auto& [what, group] : cases)
        for (const std::string layout : {"wsc", "gba"}) {
            SCOPED_TRACE(what + " " + layout);
            group.writeTo(folder, "g");
            const RunResult picture = view({"--layout", layout, "--width", "4", "g", "g.png"});
            const RunResult rom = view({"--rom", "--layout", layout, "--width", "4", "g", "g.wsc"});
            const RunResult piped = view({"--rom", "--layout", layout, "--width", "4", "g", "-"});
            EXPECT_NE(picture.errors, "");
            EXPECT_EQ(rom.errors, picture.errors);
            EXPECT_EQ(rom.exitStatus, 1);
            EXPECT_EQ(piped.errors, picture.errors);
            EXPECT_EQ(piped.output, "");
            EXPECT_EQ(folder.names(), (std::vector<std::string>{"g.map", "g.pal", "g.raw"}));
        }
}

TEST_F(RomImage, DashWritesTheImageToStandardOutput)
{
    const Bytes file = makeImage(randomRomGroup(30, 20));
    RunOptions bytes;
    bytes.binaryOutput = true;
    const RunResult piped = view({"--rom", "--width", "30", "g", "-"}, bytes);
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.errors, "");
    EXPECT_EQ(Bytes(piped.output.begin(), piped.output.end()), file);

    const RunResult noFolder = view({"--rom", "--width", "30", "g", "nowhere/g.wsc"});
    EXPECT_EQ(noFolder.errors, "tileview: cannot write nowhere/g.wsc: No such file or directory\n");
    EXPECT_EQ(noFolder.exitStatus, 1);
}

TEST_F(RomImage, MalformedCommandLines)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--rom", "g"}, "expected a group name and an image file, got 1 operand"},
        {{"--rom", "--scale", "2", "g", "g.wsc"}, "--scale does not go with --rom: the console shows every pixel once"},
        {{"--rom", "--backdrop", "g", "g.wsc"},
         "--backdrop does not go with --rom: the console always shows the backdrop"},
        {{"--rom=yes", "g", "g.wsc"}, "option '--rom' takes no value"},
        {{"--rom", "--compare", "a", "b"}, "--rom does not go with --compare"},
        {{"--backdrop", "--compare", "a", "b"}, "--backdrop does not go with --compare: no picture is written"},
        {{"--backdrop", "g", "g.png"}, "--layout gba or --layout wsc is required"},
    };
    expectViewRefuses(cases);
}

} // namespace

} // namespace tileport
