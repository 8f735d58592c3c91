// The description tileconv writes beside a copy (GROUP.h, GROUP.inc): its exact text and values,
// the data as C or assembler on request, tileview reading a copy's shape and storage from it
// with no options, refusing an option that contradicts it and telling a copy whose files are not
// those it describes, and tileconv refusing anything it wrote as a source.
#include "sources/crc32.hpp"
#include "tests/support/toolTest.hpp"

#include <array>
#include <filesystem>
#include <random>
#include <string_view>
#include <zlib.h>

namespace tileport {

namespace {

namespace fs = std::filesystem;

std::string textOf(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::uint32_t zlibCrc(const Bytes& bytes)
{
    return static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::string hex8(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A Game Boy Advance background of width x height cells: 4-bit tiles of random pixels, random
// colours, each cell a tile, palette and flip of its own.
void writeGbaGroup(const ScratchFolder& folder, const std::string& name, std::size_t width, std::size_t height,
                   std::size_t tiles, std::size_t palettes, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes tileBytes(tiles * 32);
    for (auto& byte : tileBytes)
        byte = static_cast<std::uint8_t>(random());
    Bytes paletteBytes(palettes * 32);
    for (std::size_t i = 0; i < paletteBytes.size(); i += 2) {
        const auto colour = static_cast<std::uint16_t>(random() & 0x7FFF);
        paletteBytes[i] = static_cast<std::uint8_t>(colour & 0xFF);
        paletteBytes[i + 1] = static_cast<std::uint8_t>(colour >> 8);
    }
    Bytes map(width * height * 2);
    for (std::size_t i = 0; i < width * height; ++i) {
        const auto entry = static_cast<std::uint16_t>((i * 7 + i / width) % tiles | (i % 4) << 10 |
                                                      (i / 3 % palettes) << 12);
        map[2 * i] = static_cast<std::uint8_t>(entry & 0xFF);
        map[2 * i + 1] = static_cast<std::uint8_t>(entry >> 8);
    }
    folder.write(name + ".map", map);
    folder.write(name + ".raw", tileBytes);
    folder.write(name + ".pal", paletteBytes);
}

// A copy of each kind tileview once needed options for, with the options it was written with.
struct Copy {
    const char* name;
    std::size_t width;
    std::size_t height;
    std::vector<std::string> shape;   // --width and --blocks, which both groups of --compare take
    std::vector<std::string> storage; // how the copy is written
};

const Copy copies[] = {
    {"planar", 32, 20, {}, {"--tiles", "planar"}},
    {"based", 32, 32, {}, {"--tile-base", "300", "--palette-base", "3"}},
    {"wide", 64, 64, {"--width", "64", "--blocks"}, {}},
    {"rows", 64, 32, {"--width", "64"}, {"--tiles", "planar", "--tile-base", "16", "--palette-base", "1"}},
};

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class Description : public ToolTest {
protected:
    // GBA group src/NAME converted to NAME with the copy's options.
    void convert(const Copy& copy, std::vector<std::string> more = {}) const
    {
        fs::create_directories(folder.path() / "src");
        writeGbaGroup(folder, std::string("src/") + copy.name, copy.width, copy.height, 40, 4, 7);
        const RunResult converted =
            conv(joined(joined(joined(copy.shape, copy.storage), more), {std::string("src/") + copy.name, copy.name}));
        ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
    }

    RunResult viewBinary(const std::vector<std::string>& arguments) const
    {
        RunOptions options;
        options.binaryOutput = true;
        return view(arguments, options);
    }
};

TEST(Crc32, KnownVectorsAndZlib)
{
    constexpr std::array<std::uint8_t, 9> check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    static_assert(crc32(check) == 0xCBF43926u);
    static_assert(crc32({}) == 0);
    const std::pair<std::string, std::uint32_t> vectors[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& [text, crc] : vectors)
        EXPECT_EQ(crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), crc) << text;
    std::mt19937 random(3);
    Bytes bytes(100000);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    EXPECT_EQ(crc32(bytes), zlibCrc(bytes));
    // Taken in parts, the same.
    EXPECT_EQ(crc32(std::span(bytes).subspan(777), crc32(std::span(bytes).first(777))), zlibCrc(bytes));
}

// The header and the include, byte for byte, with the values of the files beside them.
TEST_F(Description, HeaderAndIncludeNameTheGroupsValues)
{
    copyExampleGroup(folder.path());
    fs::create_directory(folder.path() / "out");
    const RunResult converted =
        conv({"--tiles", "planar", "--tile-base", "100", "demo", "out/title-1"});
    ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
    EXPECT_EQ(namesIn(folder.path() / "out"),
              (std::vector<std::string>{"title-1.h", "title-1.inc", "title-1.map", "title-1.pal", "title-1.raw"}));
    const Bytes map = folder.read("out/title-1.map");
    const Bytes tiles = folder.read("out/title-1.raw");
    const Bytes palettes = folder.read("out/title-1.pal");
    ASSERT_EQ(map.size(), 1280u);
    const std::string values[][2] = {
        {"WIDTH_CELLS", "32"},
        {"HEIGHT_CELLS", "20"},
        {"SCREEN_BLOCKS", "0"},
        {"TILE_BASE", "100"},
        {"TILE_COUNT", std::to_string(tiles.size() / 32)},
        {"PALETTE_BASE", "0"},
        {"PALETTE_COUNT", std::to_string(palettes.size() / 32)},
        {"DISPLAY_MODE", "0xC0"},
        {"MAP_BYTES", "1280"},
        {"MAP_CRC32", hex8(zlibCrc(map))},
        {"TILES_BYTES", std::to_string(tiles.size())},
        {"TILES_CRC32", hex8(zlibCrc(tiles))},
        {"PALETTES_BYTES", std::to_string(palettes.size())},
        {"PALETTES_CRC32", hex8(zlibCrc(palettes))},
    };
    const std::string mark = "/* tileconv: the description of a WonderSwan Color background, format 1 */\n";
    std::string header = mark +
                         "/* What a program needs to load the group's files; tileview checks them against it. */\n"
                         "#ifndef TITLE_1_TILECONV_H\n#define TITLE_1_TILECONV_H\n\n";
    std::string include = mark + "/* The same values for the GNU assembler (binutils-ia16): .include this file. */\n";
    for (const auto& [name, value] : values) {
        header += "#define TITLE_1_" + name + " " + value + (name.ends_with("CRC32") ? "u" : "") + "\n";
        include += ".equ TITLE_1_" + name + ", " + value + "\n";
    }
    header += "\n#endif\n";
    EXPECT_EQ(textOf(folder.read("out/title-1.h")), header);
    EXPECT_EQ(textOf(folder.read("out/title-1.inc")), include);
    EXPECT_EQ(tiles.size(), 516u * 32);
    EXPECT_EQ(palettes.size(), 16u * 32);
}

// The data as C arrays or assembler bytes: each array's bytes, read back independently, are the
// binary file's, and the header declares the arrays.
TEST_F(Description, DataIsTheFilesByteForByte)
{
    copyExampleGroup(folder.path());
    for (const std::string format : {"c", "asm"}) {
        SCOPED_TRACE(format);
        const RunResult converted = conv({"--format", format, "--width", "32", "demo", "copy"});
        ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
        const std::string text = textOf(folder.read(format == "c" ? "copy.c" : "copy.s"));
        EXPECT_TRUE(text.starts_with("/* tileconv: the data of a WonderSwan Color background, format 1 */\n"));
        const std::string header = textOf(folder.read("copy.h"));
        for (const auto& [symbol, suffix] : {std::pair{"map", ".map"}, {"tiles", ".raw"}, {"palettes", ".pal"}}) {
            const Bytes file = folder.read(std::string("copy") + suffix);
            EXPECT_NE(header.find("extern const unsigned char copy_" + std::string(symbol) + "[" +
                                  std::to_string(file.size()) + "];\n"),
                      std::string::npos)
                << symbol;
            // The bytes after the symbol's label, up to the next blank line.
            const std::string label = format == "c" ? "const unsigned char copy_" + std::string(symbol) + "[" +
                                                          std::to_string(file.size()) + "] = {\n"
                                                    : "copy_" + std::string(symbol) + ":\n";
            const std::size_t at = text.find(label);
            ASSERT_NE(at, std::string::npos) << symbol;
            const std::size_t end = std::min(text.find("\n\n", at), text.size());
            Bytes read;
            for (std::size_t x = text.find("0x", at + label.size()); x < end; x = text.find("0x", x + 4))
                read.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(x + 2, 2), nullptr, 16)));
            EXPECT_EQ(read, file) << symbol;
        }
    }
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"copy.c", "copy.h", "copy.inc", "copy.map", "copy.pal",
                                                                "copy.raw", "copy.s", "demo.map", "demo.pal",
                                                                "demo.raw"}));
}

// With no option, a copy is drawn, made a ROM image of and compared as with the options it was
// written with; without its description it is not.
TEST_F(Description, CopyIsReadAsItWasWrittenWithoutOptions)
{
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        convert(copy);
        const std::vector<std::string> storage = joined(copy.shape, copy.storage);

        const RunResult given = view(joined(joined({"--layout", "wsc"}, storage), {copy.name, "given.png"}));
        const RunResult read = view({"--layout", "wsc", copy.name, "read.png"});
        EXPECT_EQ(given.exitStatus, 0) << given.errors;
        EXPECT_EQ(read.exitStatus, 0) << read.errors;
        EXPECT_EQ(read.errors, "");
        EXPECT_EQ(folder.read("read.png"), folder.read("given.png"));

        const RunResult givenRom = viewBinary(joined(joined({"--rom"}, storage), {copy.name, "-"}));
        const RunResult readRom = viewBinary({"--rom", copy.name, "-"});
        EXPECT_EQ(readRom.exitStatus, 0) << readRom.errors;
        EXPECT_EQ(readRom.output, givenRom.output);
        EXPECT_FALSE(readRom.output.empty());

        const RunResult compared = view({"--compare", "-v", std::string("src/") + copy.name, copy.name});
        EXPECT_EQ(compared.errors, "");
        EXPECT_EQ(compared.output, std::string("src/") + copy.name + " and " + copy.name + " show the same screen (" +
                                       std::to_string(copy.width * copy.height) + " cells)\n");
        EXPECT_EQ(compared.exitStatus, 0);

        const std::string info = view({"--info", copy.name}).output;
        EXPECT_NE(info.find("layout: reads as wsc"), std::string::npos) << info;
        EXPECT_NE(info.find("description files: each of the size and CRC-32 it says\n"), std::string::npos) << info;
        // What tileconv wrote is no source of its: --info says so rather than what it would write.
        EXPECT_NE(info.find("tileconv writes: nothing: " + std::string(copy.name) +
                            " is a WonderSwan Color group that tileconv wrote"),
                  std::string::npos)
            << info;

        // The description is what tells it; without it, --info takes the storage as options.
        fs::rename(folder.path() / (std::string(copy.name) + ".h"), folder.path() / "aside.h");
        EXPECT_NE(viewBinary({"--rom", copy.name, "-"}).output, givenRom.output);
        const std::string infoGiven = view(joined(joined({"--info"}, storage), {copy.name})).output;
        EXPECT_NE(infoGiven.find("layout: reads as wsc"), std::string::npos) << infoGiven;
        fs::rename(folder.path() / "aside.h", folder.path() / (std::string(copy.name) + ".h"));
    }
    const std::string info = view({"--info", "rows"}).output;
    EXPECT_NE(info.find("shape read: 64 cells wide, in rows\n"), std::string::npos) << info;
    EXPECT_NE(info.find("description: rows.h, a WonderSwan Color background of 64 x 32 cells, in rows\n"
                        "description tiles: 40 tiles, from 16 to 55, planar (display mode 0xC0)\n"
                        "description palettes: 4 palettes, from 1 to 4\n"),
              std::string::npos)
        << info;
}

// An option that contradicts the description is refused with both named, and nothing written.
TEST_F(Description, ContradictingOptionIsRefusedWithBothNamed)
{
    convert(copies[3]); // rows: 64 x 32 in rows, planar, tile base 16, palette base 1
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--layout", "wsc", "--tiles", "packed", "rows", "out.png"},
         "--tiles packed contradicts rows.h, which says planar tiles (display mode 0xC0)"},
        {{"--rom", "--tile-base", "0", "rows", "out.png"}, "--tile-base 0 contradicts rows.h, which says tile base 16"},
        {{"--rom", "--palette-base", "2", "rows", "out.png"},
         "--palette-base 2 contradicts rows.h, which says palette base 1"},
        {{"--compare", "--width", "32", "src/rows", "rows"},
         "--width 32 contradicts rows.h, which says a map of 64 x 32 cells"},
        {{"--info", "--tile-base", "0", "rows"}, "--tile-base 0 contradicts rows.h, which says tile base 16"},
        {{"--info", "--width", "64", "--blocks", "rows"},
         "--blocks contradicts rows.h, which says a map of 64 x 32 cells in rows"},
        {{"--layout", "gba", "rows", "out.png"}, "--layout gba contradicts rows.h, which says WonderSwan Color files"},
        {{"--compare", "rows", "src/rows"},
         "--compare, which reads its first group as gba, contradicts rows.h, which says WonderSwan Color files"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, "tileview: " + message + "\n");
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(fs::exists(folder.path() / "out.png"));
    }
    // Options that agree with it are taken.
    EXPECT_EQ(view({"--rom", "--width", "64", "--tiles", "planar", "--tile-base", "16", "rows", "out.wsc"}).exitStatus,
              0);
}

// A copy whose files are not those its description says (one replaced by another copy's, one
// cut short) is told apart, the file named; --info says it and still reads the group.
TEST_F(Description, MixedOrHalfWrittenCopyIsToldByTheFile)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(conv({"--tiles", "planar", "demo", "good"}).exitStatus, 0);
    ASSERT_EQ(conv({"--tiles", "planar", "--tile-base", "1", "demo", "other"}).exitStatus, 0);
    const Bytes good = folder.read("good.raw");
    const std::string why = " (a copy mixed with another's, or written halfway?)";
    const auto crcOf = [](const Bytes& bytes) { return hex8(zlibCrc(bytes)); };
    struct Case {
        const char* file;
        Bytes bytes;
        std::string message;
    };
    const Bytes otherMap = folder.read("other.map");
    Bytes cut = folder.read("good.pal");
    cut.resize(100);
    const Case cases[] = {
        {"good.map", otherMap,
         "good.map is not the file its description good.h says: CRC-32 " + crcOf(otherMap) + ", not " +
             crcOf(folder.read("good.map")) + why},
        {"good.pal", cut, "good.pal is not the file its description good.h says: 100 bytes, not 512" + why},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes before = folder.read(c.file);
        folder.write(c.file, c.bytes);
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {"--layout", "wsc", "good", "out.png"}, {"--rom", "good", "out.wsc"}, {"--compare", "demo", "good"}}) {
            const RunResult result = view(arguments);
            EXPECT_EQ(result.errors, "tileview: " + c.message + "\n") << arguments.front();
            EXPECT_EQ(result.exitStatus, 1);
        }
        EXPECT_FALSE(fs::exists(folder.path() / "out.png"));
        EXPECT_FALSE(fs::exists(folder.path() / "out.wsc"));
        const RunResult info = view({"--info", "good"});
        EXPECT_EQ(info.exitStatus, 0);
        EXPECT_NE(info.output.find("description files: " + c.message + "\n"), std::string::npos) << info.output;
        folder.write(c.file, before);
    }
    EXPECT_EQ(view({"--rom", "good", "out.wsc"}).exitStatus, 0);
    // A description cut short is refused as not whole.
    const Bytes header = folder.read("good.h");
    folder.write("good.h", Bytes(header.begin(), header.begin() + 200));
    const RunResult halfDescribed = view({"--rom", "good", "half.wsc"});
    EXPECT_EQ(halfDescribed.errors, "tileview: good.h: ends before its #endif: not whole\n");
    EXPECT_EQ(halfDescribed.exitStatus, 1);
    // A header of the user's own beside a group is no description.
    folder.write("good.h", {'#', 'p', 'r', 'a', 'g', 'm', 'a', ' ', 'o', 'n', 'c', 'e', '\n'});
    EXPECT_EQ(view({"--rom", "--tiles", "planar", "good", "own.wsc"}).exitStatus, 0);
}

// A palette file of a palette begun, or of colours past the 16 palettes (converted whole, as
// tileport converts them), is described so that tileview reads the copy back, its whole file
// checked by the CRC-32.
TEST_F(Description, CopyOfAPaletteBegunOrPastSixteenIsReadBack)
{
    copyExampleGroup(folder.path());
    const Bytes palettes = folder.read("demo.pal");
    const std::pair<std::size_t, const char*> cases[] = {{34, "2"}, {516, "16"}};
    for (const auto& [bytes, count] : cases) {
        SCOPED_TRACE(bytes);
        Bytes palette(palettes.begin(), palettes.begin() + 34);
        palette.resize(bytes, 0x11);
        folder.write("demo.pal", palette);
        ASSERT_EQ(conv({"demo", "copy"}).exitStatus, 0);
        const std::string header = textOf(folder.read("copy.h"));
        EXPECT_NE(header.find("#define COPY_PALETTE_COUNT " + std::string(count) + "\n"), std::string::npos) << header;
        EXPECT_NE(header.find("#define COPY_PALETTES_BYTES " + std::to_string(bytes) + "\n"), std::string::npos);
        const RunResult info = view({"--info", "copy"});
        EXPECT_EQ(info.errors, "");
        EXPECT_EQ(info.exitStatus, 0);
        EXPECT_NE(info.output.find("description files: each of the size and CRC-32 it says\n"), std::string::npos)
            << info.output;
    }
    // A colour past the 16 palettes changed is told by the CRC-32 of the whole file.
    Bytes changed = folder.read("copy.pal");
    changed.back() ^= 0x01;
    const std::string crc = hex8(zlibCrc(changed));
    const std::string said = hex8(zlibCrc(folder.read("copy.pal")));
    folder.write("copy.pal", changed);
    const RunResult mixed = view({"--rom", "copy", "copy.wsc"});
    EXPECT_EQ(mixed.errors, "tileview: copy.pal is not the file its description copy.h says: CRC-32 " + crc +
                                ", not " + said + " (a copy mixed with another's, or written halfway?)\n");
    EXPECT_EQ(mixed.exitStatus, 1);
}

// A description whose line ends a checkout made CR LF is read as it was written.
TEST_F(Description, DescriptionOfCrLfLinesIsRead)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(conv({"--tiles", "planar", "--tile-base", "7", "demo", "copy"}).exitStatus, 0);
    const RunResult before = view({"--info", "copy"});
    std::string text;
    for (const char c : textOf(folder.read("copy.h")))
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    folder.write("copy.h", Bytes(text.begin(), text.end()));
    const RunResult after = view({"--info", "copy"});
    EXPECT_EQ(after.errors, "");
    EXPECT_EQ(after.exitStatus, 0);
    EXPECT_EQ(after.output, before.output);
    EXPECT_NE(after.output.find("description files: each of the size and CRC-32 it says\n"), std::string::npos);
    EXPECT_EQ(view({"--rom", "copy", "copy.wsc"}).exitStatus, 0);
}

// Nothing tileconv wrote is taken for a Game Boy Advance source: its description, its data and a
// described copy are refused as such, nothing written.
TEST_F(Description, TileconvRefusesWhatItWrote)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(conv({"--format", "c", "demo", "copy"}).exitStatus, 0);
    ASSERT_EQ(conv({"--format", "asm", "demo", "copy"}).exitStatus, 0);
    const std::string description = "the description of a WonderSwan Color background";
    const std::string data = "the data of a WonderSwan Color background";
    const std::pair<std::string, std::string> cases[] = {
        {"copy.h", "copy.h is " + description + " that tileconv wrote, not a Game Boy Advance source"},
        {"copy.h:copy", "copy.h is " + description + " that tileconv wrote, not a Game Boy Advance source"},
        {"copy.inc", "copy.inc is " + description + " that tileconv wrote, not a Game Boy Advance source"},
        {"copy.c", "copy.c is " + data + " that tileconv wrote, not a Game Boy Advance source"},
        {"copy.s", "copy.s is " + data + " that tileconv wrote, not a Game Boy Advance source"},
        {"copy", "copy is a WonderSwan Color group that tileconv wrote (copy.h is " + description +
                     "), not a Game Boy Advance source"},
        // Named file by file, each file is a copy's when the copy's description lies beside it.
        {"copy.map,copy.raw,copy.pal", "copy.map is a WonderSwan Color file that tileconv wrote (copy.h is " +
                                           description + "), not a Game Boy Advance source"},
        {"demo.map,copy.raw,demo.pal", "copy.raw is a WonderSwan Color file that tileconv wrote (copy.h is " +
                                           description + "), not a Game Boy Advance source"},
    };
    const std::vector<std::string> before = folder.names();
    for (const auto& [source, message] : cases) {
        SCOPED_TRACE(source);
        const RunResult result = conv({source, "again"});
        EXPECT_EQ(result.errors, "tileconv: " + message + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.names(), before);
    }
    // A palette given apart is refused alike: a copy's palette file, its description, its data.
    const std::pair<std::string, std::string> palettes[] = {
        {"copy.pal", "copy.pal is a WonderSwan Color file that tileconv wrote (copy.h is " + description +
                         "), not a Game Boy Advance source"},
        {"copy.inc", "copy.inc is " + description + " that tileconv wrote, not a Game Boy Advance source"},
        {"copy.c:copy", "copy.c is " + data + " that tileconv wrote, not a Game Boy Advance source"},
    };
    for (const auto& [palette, message] : palettes) {
        SCOPED_TRACE(palette);
        const RunResult result = conv({"--palette", palette, "demo", "again"});
        EXPECT_EQ(result.errors, "tileconv: " + message + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.names(), before);
    }
}

// A sprite sheet's description gives its frames, tiles, palettes and table.
TEST_F(Description, SpriteSheetIsDescribed)
{
    std::mt19937 random(9);
    Bytes tiles(8 * 32);
    for (auto& byte : tiles)
        byte = static_cast<std::uint8_t>(random() | 0x11);
    Bytes palette(32);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>(i * 3 & 0x7F);
    folder.write("hero.raw", tiles);
    folder.write("hero.pal", palette);
    const RunResult converted = conv({"--sprite", "16x16", "--tile-base", "20", "hero", "wsc"});
    ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
    const Bytes outTiles = folder.read("wsc.raw");
    const Bytes outPalettes = folder.read("wsc.pal");
    const Bytes table = folder.read("wsc.spr");
    const std::string values[][2] = {
        {"FRAME_COUNT", "2"},
        {"FRAME_WIDTH_PIXELS", "16"},
        {"FRAME_HEIGHT_PIXELS", "16"},
        {"TILE_BASE", "20"},
        {"TILE_COUNT", std::to_string(outTiles.size() / 32)},
        {"PALETTE_BASE", "8"},
        {"PALETTE_COUNT", "1"},
        {"DISPLAY_MODE", "0xE0"},
        {"TILES_BYTES", std::to_string(outTiles.size())},
        {"TILES_CRC32", hex8(zlibCrc(outTiles))},
        {"PALETTES_BYTES", "32"},
        {"PALETTES_CRC32", hex8(zlibCrc(outPalettes))},
        {"TABLE_BYTES", std::to_string(table.size())},
        {"TABLE_CRC32", hex8(zlibCrc(table))},
    };
    std::string include = "/* tileconv: the description of a WonderSwan Color sprite sheet, format 1 */\n"
                          "/* The same values for the GNU assembler (binutils-ia16): .include this file. */\n";
    for (const auto& [name, value] : values)
        include += ".equ WSC_" + name + ", " + value + "\n";
    EXPECT_EQ(textOf(folder.read("wsc.inc")), include);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"hero.pal", "hero.raw", "wsc.h", "wsc.inc", "wsc.pal",
                                                        "wsc.raw", "wsc.spr"}));
}

} // namespace

} // namespace tileport
