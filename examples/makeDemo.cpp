// Writes the sample group NAME.map, NAME.raw and NAME.pal in the Game Boy Advance layouts:
// a 32 x 20 cell screen drawn with a few glyph tiles, some at tile numbers of 512 and
// above, in sixteen palettes and all four flips, so that every field of a map entry is used.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tileport {

namespace {

using Glyph = std::array<const char*, 8>;

// Hex digits are colour indices; the shapes are lopsided so that a flip shows.
constexpr std::array<Glyph, 8> glyphs{{
    {"00000000", "00011000", "00011100", "fffffffe", "fffffffe", "00011100", "00011000", "00000000"},
    {"77777700", "77000000", "77000000", "77777000", "77000000", "77000000", "77000000", "00000000"},
    {"12345678", "23456789", "3456789a", "456789ab", "56789abc", "6789abcd", "789abcde", "89abcdef"},
    {"cccccccc", "c000000c", "c0d00d0c", "c000000c", "c0dddd0c", "c000000c", "c000000c", "cccccccc"},
    {"99999990", "99999990", "00000000", "99909999", "99909999", "00000000", "99999990", "99999990"},
    {"eeeeee00", "ee0000e0", "ee0000e0", "eeeeee00", "ee0ee000", "ee00ee00", "ee000ee0", "00000000"},
    {"40404040", "04040404", "40404040", "04040404", "40404040", "04040404", "40404040", "04040404"},
    {"00bbbb00", "0b0000b0", "b000000b", "b00bb00b", "b00bb00b", "b000000b", "0b0000b0", "00bbbb00"},
}};

constexpr int columns = 32;
constexpr int rows = 20;
constexpr int highTiles = 512; // glyphs 4 to 7 also stand at 512 to 515
constexpr int tileCount = highTiles + 4;

int hexValue(char digit)
{
    return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

// Four bits a pixel, left pixel in the low nibble.
void appendTile(std::vector<std::uint8_t>& tiles, const Glyph& glyph)
{
    for (const char* row : glyph)
        for (int x = 0; x < 8; x += 2)
            tiles.push_back(static_cast<std::uint8_t>(hexValue(row[x]) | (hexValue(row[x + 1]) << 4)));
}

std::vector<std::uint8_t> makeTiles()
{
    std::vector<std::uint8_t> tiles;
    for (int tile = 0; tile < tileCount; ++tile) {
        const bool isGlyph = tile < 4 || tile >= highTiles;
        const int glyph = tile < 4 ? tile : tile - highTiles + 4;
        appendTile(tiles, isGlyph ? glyphs[static_cast<std::size_t>(glyph)] : glyphs[static_cast<std::size_t>(tile % 4)]);
    }
    return tiles;
}

void appendWord(std::vector<std::uint8_t>& bytes, unsigned word)
{
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

std::vector<std::uint8_t> makeMap()
{
    std::vector<std::uint8_t> map;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const int glyph = (x / 2 + y / 2) % 8;
            const unsigned tile = glyph < 4 ? static_cast<unsigned>(glyph) : static_cast<unsigned>(highTiles + glyph - 4);
            const unsigned flips = static_cast<unsigned>((x + 3 * y) % 4);
            const unsigned palette = static_cast<unsigned>((x / 4 + y / 5 * 8) % 16);
            appendWord(map, tile | (flips << 10) | (palette << 12));
        }
    }
    return map;
}

// Sixteen hues; colour 0 of each is a dark backdrop, 1 to 15 brighten towards the hue.
std::vector<std::uint8_t> makePalettes()
{
    constexpr std::array<std::array<int, 3>, 16> hues{{
        {31, 0, 0}, {31, 16, 0}, {31, 31, 0}, {16, 31, 0}, {0, 31, 0}, {0, 31, 16}, {0, 31, 31}, {0, 16, 31},
        {0, 0, 31}, {16, 0, 31}, {31, 0, 31}, {31, 0, 16}, {31, 31, 31}, {24, 20, 16}, {16, 24, 20}, {20, 16, 24},
    }};
    std::vector<std::uint8_t> palettes;
    for (const auto& [red, green, blue] : hues) {
        appendWord(palettes, 2 | (2 << 5) | (4 << 10));
        for (int shade = 1; shade < 16; ++shade)
            appendWord(palettes, static_cast<unsigned>(red * shade / 15 | (green * shade / 15) << 5 |
                                                       (blue * shade / 15) << 10));
    }
    return palettes;
}

bool writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

} // namespace tileport

int main(int argc, char* argv[])
{
    using namespace tileport;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME (writes NAME.map, NAME.raw, NAME.pal)\n", argc > 0 ? argv[0] : "makeDemo");
        return 2;
    }
    const std::string name = argv[1];
    if (!writeFile(name + ".map", makeMap()) || !writeFile(name + ".raw", makeTiles()) ||
        !writeFile(name + ".pal", makePalettes())) {
        std::perror(name.c_str());
        return 1;
    }
    return 0;
}
