// tileconv: converted copies of Game Boy Advance backgrounds, 4-bit, 8-bit or affine, written as
// new WonderSwan Color files with packed or planar tiles at a tile and palette base. A screen is
// checked by what every pixel of every cell shows, read back from the files written.

#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "tests/support/viewTest.hpp"

#include <algorithm>
#include <optional>
#include <set>

namespace tileport {

namespace {

// What a pixel shows: a 12-bit colour, or nothing where colour index 0 leaves the screen below.
constexpr int transparent = -1;

using Group = HandMadeGroup;

struct GbaReading {
    bool eightBit = false;
    bool affine = false;
};

struct WscReading {
    bool planar = false;
};

std::uint16_t wordAt(const Bytes& bytes, std::size_t index)
{
    return static_cast<std::uint16_t>(bytes.at(2 * index) | bytes.at(2 * index + 1) << 8);
}

int pixelOf(const MapCell& cell, int x, int y)
{
    return (cell.flipVertical ? 7 - y : y) * 8 + (cell.flipHorizontal ? 7 - x : x);
}

// Every pixel of every map entry, in the entries' order, cut to 12 bits.
std::vector<int> shownByGba(const Group& group, GbaReading reading)
{
    std::vector<int> shown;
    const std::size_t entries = reading.affine ? group.map.size() : group.map.size() / 2;
    for (std::size_t e = 0; e < entries; ++e) {
        const MapCell cell = reading.affine ? readAffineMapEntry(group.map[e]) : readGbaMapEntry(wordAt(group.map, e));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int p = pixelOf(cell, x, y);
                std::size_t index = 0;
                if (reading.eightBit || reading.affine) {
                    index = group.tiles.at(cell.tile * 64 + static_cast<std::size_t>(p));
                } else {
                    const std::uint8_t* row = &group.tiles.at(cell.tile * 32 + static_cast<std::size_t>(p / 8) * 4);
                    index = gbaTilePixel(row, p % 8);
                    if (index != 0)
                        index += cell.palette * 16;
                }
                shown.push_back(index == 0 ? transparent : convertPaletteColour(wordAt(group.palettes, index)));
            }
    }
    return shown;
}

// The same of converted files that hold the tiles and palettes from their bases on. Colour 0 of
// every palette used must be the backdrop, when one is given.
std::vector<int> shownByWsc(const Group& group, WscReading reading, unsigned tileBase, unsigned paletteBase,
                            std::optional<int> backdrop)
{
    std::vector<int> shown;
    for (std::size_t e = 0; e < group.map.size() / 2; ++e) {
        const MapCell cell = readWscMapEntry(wordAt(group.map, e));
        EXPECT_GE(cell.tile, tileBase);
        EXPECT_GE(cell.palette, paletteBase);
        const std::size_t tile = cell.tile - tileBase;
        const std::size_t palette = cell.palette - paletteBase;
        if (backdrop) {
            EXPECT_EQ(wordAt(group.palettes, palette * 16), *backdrop) << "palette " << palette;
        }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int p = pixelOf(cell, x, y);
                const std::uint8_t* row = &group.tiles.at(tile * 32 + static_cast<std::size_t>(p / 8) * 4);
                const std::size_t index = reading.planar ? planarTilePixel(row, p % 8) : wscTilePixel(row, p % 8);
                shown.push_back(index == 0 ? transparent : wordAt(group.palettes, palette * 16 + index));
            }
    }
    return shown;
}

// The palettes the map's entries use.
std::size_t palettesUsed(const Bytes& wscMap)
{
    std::set<int> used;
    for (std::size_t e = 0; e < wscMap.size() / 2; ++e)
        used.insert(readWscMapEntry(wordAt(wscMap, e)).palette);
    return used.size();
}

// A 5-bit-a-channel colour whose 12-bit cut is distinct for every n below 4096.
std::uint16_t gbaColour(unsigned n)
{
    return static_cast<std::uint16_t>((n & 0xF) << 1 | ((n >> 4) & 0xF) << 6 | ((n >> 8) & 0xF) << 11);
}

// The GBA colour whose cut to 12 bits has these channels of 0-15.
std::uint16_t colourOf(unsigned red, unsigned green, unsigned blue)
{
    return gbaColour(red | green << 4 | blue << 8);
}

void setWord(Bytes& bytes, std::size_t index, std::uint16_t word)
{
    bytes.at(2 * index) = static_cast<std::uint8_t>(word & 0xFF);
    bytes.at(2 * index + 1) = static_cast<std::uint8_t>(word >> 8);
}

// An 8-bit tile showing the indices given, one after another, the rest of it index 0.
void appendEightBitTile(Bytes& tiles, const std::vector<std::uint8_t>& indices)
{
    Bytes tile(64, 0);
    std::copy(indices.begin(), indices.end(), tile.begin());
    tiles.insert(tiles.end(), tile.begin(), tile.end());
}

// A 256-colour palette of distinct colours after the backdrop, index i showing gbaColour(i).
Bytes distinctPalette()
{
    Bytes palette;
    for (unsigned i = 0; i < 256; ++i) {
        const std::uint16_t colour = i == 0 ? 0x2108 : gbaColour(i);
        palette.push_back(static_cast<std::uint8_t>(colour & 0xFF));
        palette.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    return palette;
}

// One 8-bit tile a set of indices, each shown once in a row of cells, the last flipped.
Group eightBitGroup(const std::vector<std::vector<std::uint8_t>>& tileIndices)
{
    Group group;
    for (std::size_t t = 0; t < tileIndices.size(); ++t) {
        appendEightBitTile(group.tiles, tileIndices[t]);
        const std::uint16_t flips = t + 1 == tileIndices.size() ? 0x0C00 : 0;
        group.map.push_back(static_cast<std::uint8_t>(t));
        // Palette bits an 8-bit map ignores.
        group.map.push_back(static_cast<std::uint8_t>((flips | 0x7000) >> 8));
    }
    group.palettes = distinctPalette();
    return group;
}

std::vector<std::uint8_t> indicesFrom(unsigned from, unsigned count)
{
    std::vector<std::uint8_t> indices(count);
    for (unsigned i = 0; i < count; ++i)
        indices[i] = static_cast<std::uint8_t>(from + i);
    return indices;
}

class Tileconv : public ViewTest {
protected:
    [[nodiscard]] Group readGroup(const std::string& name) const
    {
        return {folder.read(name + ".map"), folder.read(name + ".raw"), folder.read(name + ".pal")};
    }

    // Converts gba, its map one row of cells unless affine, into wsc with the options and expects
    // it to show the same screen.
    Group convertsShowingTheSame(const Group& gba, const std::vector<std::string>& options, GbaReading gbaReading,
                                 WscReading wscReading = {}, unsigned tileBase = 0, unsigned paletteBase = 0) const
    {
        writeGroup("gba", gba);
        std::vector<std::string> arguments = options;
        if (!gbaReading.affine)
            arguments.push_back("--width=" + std::to_string(gba.map.size() / 2));
        arguments.insert(arguments.end(), {"gba", "wsc"});
        const RunResult result = conv(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.output + result.errors, "");
        if (result.exitStatus != 0)
            return {};
        const Group wsc = readGroup("wsc");
        // 8-bit tiles share one colour 0, which every palette made of them starts with.
        const bool eightBit = gbaReading.eightBit || gbaReading.affine;
        const std::optional<int> backdrop =
            eightBit ? std::optional<int>(convertPaletteColour(wordAt(gba.palettes, 0))) : std::nullopt;
        EXPECT_EQ(shownByWsc(wsc, wscReading, tileBase, paletteBase, backdrop), shownByGba(gba, gbaReading));
        return wsc;
    }
};

TEST_F(Tileconv, FourBitGroupIsWhatTileportWrites)
{
    copyExampleGroup(folder.path());
    // Colours past the sixteenth palette, which tileport converts as well.
    Bytes palettes = folder.read("demo.pal");
    palettes.insert(palettes.end(), {0x1F, 0x7C, 0xE0, 0x03});
    folder.write("demo.pal", palettes);
    const RunResult converted = conv({"demo", "wsc"});
    EXPECT_EQ(converted.exitStatus, 0) << converted.errors;
    EXPECT_EQ(converted.output + converted.errors, "");
    for (const char* suffix : {".map", ".raw", ".pal"})
        std::filesystem::copy_file(folder.path() / (std::string("demo") + suffix),
                                   folder.path() / (std::string("ported") + suffix));
    ASSERT_EQ(run({"-x", "ported"}).exitStatus, 0);
    for (const char* suffix : {".map", ".raw", ".pal"})
        EXPECT_EQ(folder.read(std::string("wsc") + suffix), folder.read(std::string("ported") + suffix)) << suffix;
    EXPECT_EQ(folder.read("demo.map"), readFile(std::filesystem::path(TILEPORT_SOURCE_DIR) / "examples/demo.map"));
}

// A palette file of two colours is one palette begun: the copy holds the same two colours, its
// description counts one palette, and tileview draws, compares and makes a ROM image of it, the
// colours past the file's end black.
TEST_F(Tileconv, PaletteFileOfTwoColoursIsOnePaletteBegun)
{
    Group gba;
    gba.tiles.assign(32, 0x10);
    gba.map = wordBytes({0x0000, 0x0000});
    gba.palettes = wordBytes({0x0000, 0x7FFF});
    writeGroup("gba", gba);
    const RunResult converted = conv({"--width", "2", "gba", "wsc"});
    ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
    EXPECT_EQ(folder.read("wsc.pal"), wordBytes({0x0000, 0x0FFF}));
    const std::string description(reinterpret_cast<const char*>(folder.read("wsc.h").data()), folder.read("wsc.h").size());
    EXPECT_NE(description.find("#define WSC_PALETTE_COUNT 1\n"), std::string::npos) << description;
    const RunResult compared = view({"--compare", "-v", "gba", "wsc"});
    EXPECT_EQ(compared.output, "gba and wsc show the same screen (2 cells)\n");
    EXPECT_EQ(compared.exitStatus, 0) << compared.errors;
    for (const std::vector<std::string>& drawn :
         {std::vector<std::string>{"--layout", "gba", "--width", "2", "gba", "gba.png"},
          std::vector<std::string>{"--layout", "wsc", "wsc", "wsc.png"}, std::vector<std::string>{"--rom", "wsc", "wsc.wsc"}}) {
        const RunResult result = view(drawn);
        EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(drawn) << result.errors;
    }
    const RunResult info = view({"--info", "wsc"});
    EXPECT_NE(info.output.find("palette file: wsc.pal, 4 bytes, 2 colours, 1 palette of 16\n"), std::string::npos)
        << info.output;
}

// A tile of pixels 1-8 in row 0 and 15 at the far corner, in both layouts of 4-bit tiles.
TEST_F(Tileconv, PlanarTilesAtBasesAtTheirLimits)
{
    Group gba;
    gba.tiles.assign(64, 0);
    gba.tiles[32 + 0] = 0x21;
    gba.tiles[32 + 1] = 0x43;
    gba.tiles[32 + 2] = 0x65;
    gba.tiles[32 + 3] = 0x87;
    gba.tiles[63] = 0xF0;
    gba.map = wordBytes({0x2001, 0x2C01});
    gba.palettes.assign(96, 0);
    for (std::size_t i = 0; i < 16; ++i) {
        gba.palettes[64 + 2 * i] = static_cast<std::uint8_t>(0x20 + i);
        gba.palettes[64 + 2 * i + 1] = 0x01;
    }
    const Group wsc = convertsShowingTheSame(gba, {"--tiles", "planar", "--tile-base", "1022", "--palette-base", "15"},
                                             {}, {.planar = true}, 1022, 15);
    // Row 0 of tile 1: pixels 1 2 3 4 5 6 7 8, plane by plane, the leftmost in bit 7.
    ASSERT_EQ(wsc.tiles.size(), 64u);
    EXPECT_EQ(Bytes(wsc.tiles.begin() + 32, wsc.tiles.begin() + 36), (Bytes{0xAA, 0x66, 0x1E, 0x01}));
    // Palette 2, the only one used, renumbered to the one palette left at the base.
    EXPECT_EQ(wsc.palettes.size(), 32u);
    EXPECT_EQ(wsc.map, wordBytes({0x3FFF, 0xFFFF}));
}

TEST_F(Tileconv, EightBitTilesInOneBankKeepTheBanksAsPalettes)
{
    const Group gba = eightBitGroup({indicesFrom(1, 15), indicesFrom(17, 3), indicesFrom(2, 2)});
    const Group wsc = convertsShowingTheSame(gba, {"--bits", "8"}, {.eightBit = true});
    // Banks 0 and 1 are palettes 0 and 1; the pixels keep their low four bits.
    EXPECT_EQ(wsc.palettes.size(), 2u * 32);
    EXPECT_EQ(readWscMapEntry(wordAt(wsc.map, 1)).palette, 1);
    EXPECT_EQ(wsc.tiles[32 + 0], 0x12);
}

// Index 16b, a bank's colour 0, is a colour of its own in an 8-bit tile, not a transparent one:
// a tile that shows it is not in one bank, and its colours are packed into palettes.
TEST_F(Tileconv, BankColourZeroIsNotInItsBank)
{
    std::vector<std::uint8_t> corner(64, 33);
    corner[0] = 32;
    const std::vector<std::vector<std::vector<std::uint8_t>>> cases{
        {corner}, {{17, 16, 18}}, {{240}, indicesFrom(241, 15)}};
    for (const auto& tiles : cases) {
        SCOPED_TRACE(::testing::PrintToString(tiles));
        const Group wsc = convertsShowingTheSame(eightBitGroup(tiles), {"--bits", "8"}, {.eightBit = true});
        EXPECT_EQ(wsc.palettes.size() / 32, tiles.size());
        const RunResult compared =
            view({"--compare", "-v", "--bits", "8", "--width", std::to_string(tiles.size()), "gba", "wsc"});
        EXPECT_EQ(compared.output, "gba and wsc show the same screen (" + std::to_string(tiles.size()) + " cells)\n");
        EXPECT_EQ(compared.exitStatus, 0) << compared.errors;
    }
}

// Banks 2 and 5 kept (--keep-banks) keep their numbers while the limit reaches bank 5, six
// palettes from the base; one palette fewer and the two are renumbered 0 and 1. 4-bit palette
// numbers alike, unmerged.
TEST_F(Tileconv, BanksKeepTheirNumbersUpToTheLimit)
{
    const Group eightBit = eightBitGroup({indicesFrom(33, 15), indicesFrom(81, 3)});
    Group fourBit;
    fourBit.tiles.assign(64, 0);
    fourBit.tiles[32] = 0x21;
    fourBit.map = wordBytes({0x2001, 0x5001});
    fourBit.palettes = distinctPalette();
    const struct {
        std::vector<std::string> options;
        unsigned paletteBase;
        std::size_t palettes;  // written
        unsigned secondPalette; // of the second cell, the base added
    } cases[] = {
        {{"--palettes", "6"}, 0, 6, 5},
        {{"--palettes", "5"}, 0, 2, 1},
        {{"--palette-base", "10"}, 10, 6, 15},
        {{"--palette-base", "11"}, 11, 2, 12},
        {{"--palette-base", "3", "--palettes", "6"}, 3, 6, 8},
        {{"--palette-base", "3", "--palettes", "5"}, 3, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        for (const bool eight : {true, false}) {
            std::vector<std::string> options = c.options;
            if (eight)
                options.insert(options.begin(), {"--bits", "8", "--keep-banks"});
            const Group wsc = convertsShowingTheSame(eight ? eightBit : fourBit, options, {.eightBit = eight}, {}, 0,
                                                     c.paletteBase);
            EXPECT_EQ(wsc.palettes.size(), c.palettes * 32) << eight;
            EXPECT_EQ(readWscMapEntry(wordAt(wsc.map, 1)).palette, c.secondPalette) << eight;
            // Renumbered, the first palette still holds the backdrop that index 0 shows.
            std::vector<std::string> compare{"--compare", "--width", "2", "gba", "wsc"};
            if (eight)
                compare.insert(compare.begin() + 1, {"--bits", "8"});
            const RunResult compared = view(compare);
            EXPECT_EQ(compared.output + compared.errors, "") << eight;
        }
    }
}

// 8-bit tiles each in one bank keep the banks as palettes, at their numbers, where they fit the
// limit and the palettes the file then holds, from 0 to the highest bank used, are no more than
// the packing finds; else the packing's palettes, from the base. --keep-banks keeps them wherever
// they fit. The palette file ends with the highest the map names.
TEST_F(Tileconv, BanksAreKeptOnlyWhereThePackingFindsNoFewerPalettes)
{
    // Index 241 shows index 1's colour: one colour in banks 0 and 15.
    Group oneColour = eightBitGroup({{1}, {241}});
    std::copy(oneColour.palettes.begin() + 2, oneColour.palettes.begin() + 4, oneColour.palettes.begin() + 482);
    // 15 and 3 colours, which the packing puts in two palettes: in banks 0 and 1, two palettes
    // kept; in banks 0 and 2, or 2 and 5, more than two.
    const Group firstTwo = eightBitGroup({indicesFrom(1, 15), indicesFrom(17, 3)});
    const Group gapped = eightBitGroup({indicesFrom(1, 15), indicesFrom(33, 3)});
    const Group twoPalettes = eightBitGroup({indicesFrom(33, 15), indicesFrom(81, 3)});
    // 3 and 3 colours, which one palette holds, in banks 2 and 5; a tile of bank 1 alone.
    const Group onePalette = eightBitGroup({indicesFrom(33, 3), indicesFrom(81, 3)});
    const Group secondBank = eightBitGroup({indicesFrom(17, 3), indicesFrom(18, 2)});
    const struct {
        const char* name;
        const Group& group;
        std::vector<std::string> options;
        std::size_t palettes;   // written
        unsigned secondPalette; // of the second cell
    } cases[] = {
        {"bank 1 alone", secondBank, {}, 1, 0},
        {"bank 1 alone", secondBank, {"--keep-banks"}, 2, 1},
        {"banks 0 and 1, as many as the packing's", firstTwo, {}, 2, 1},
        {"banks 0 and 1, beyond the limit", firstTwo, {"--palettes", "1"}, 0, 0},
        {"banks 0 and 2, one more than the packing's", gapped, {}, 2, 1},
        {"banks 0 and 2, one more than the packing's", gapped, {"--keep-banks"}, 3, 2},
        {"banks 0 and 2, one more than the packing's", gapped, {"--keep-banks", "--palettes", "2"}, 2, 1},
        {"one colour in banks 0 and 15", oneColour, {}, 1, 0},
        {"one colour in banks 0 and 15", oneColour, {"--keep-banks"}, 16, 15},
        {"one colour in banks 0 and 15, beyond the limit", oneColour, {"--keep-banks", "--palettes", "15"}, 1, 0},
        {"banks 2 and 5, more than the packing's", twoPalettes, {}, 2, 1},
        {"banks 2 and 5, more than the packing's", twoPalettes, {"--keep-banks"}, 6, 5},
        {"banks 2 and 5, beyond the limit", twoPalettes, {"--keep-banks", "--palettes", "5"}, 2, 1},
        {"banks more than the packing's", onePalette, {}, 1, 0},
        {"banks more than the packing's", onePalette, {"--keep-banks"}, 6, 5},
        {"banks more than the packing's", onePalette, {"--keep-banks", "--palettes", "6"}, 6, 5},
        {"banks more than the packing's, merged", onePalette, {"--dedupe"}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + ::testing::PrintToString(c.options));
        std::vector<std::string> options{"--bits", "8"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        if (c.palettes == 0) {
            writeGroup("gba", c.group);
            options.insert(options.end(), {"--width", "2", "gba", "refused"});
            EXPECT_EQ(conv(options).exitStatus, 1);
            continue;
        }
        const Group wsc = convertsShowingTheSame(c.group, options, {.eightBit = true});
        EXPECT_EQ(wsc.palettes.size(), c.palettes * 32);
        EXPECT_EQ(readWscMapEntry(wordAt(wsc.map, 1)).palette, c.secondPalette);
    }
    // Kept banks keep the order of their colours with --dedupe, pixels their low four bits: the two
    // tiles are one, in palettes 2 and 5.
    const Group kept = convertsShowingTheSame(onePalette, {"--bits", "8", "--keep-banks", "--dedupe"}, {.eightBit = true});
    EXPECT_EQ(kept.tiles, (Bytes{0x12, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(kept.map, wordBytes({0x0400, 0xCA00}));
}

TEST_F(Tileconv, EightBitTilesAcrossBanksArePackedIntoPalettes)
{
    // Colours spread over the banks, overlapping from tile to tile; one tile shown twice.
    Group gba = eightBitGroup({{1, 17, 33, 200}, {17, 250, 3}, {1, 17}, indicesFrom(100, 15), {5, 6, 7, 8, 9, 16}});
    gba.map.insert(gba.map.end(), {1, 0});
    // A tile the map does not use, of colours no palette has: written blank.
    appendEightBitTile(gba.tiles, indicesFrom(230, 15));
    const Group wsc = convertsShowingTheSame(gba, {"--bits", "8"}, {.eightBit = true});
    EXPECT_EQ(palettesUsed(wsc.map), 2u);
    EXPECT_EQ(wsc.palettes.size(), 2u * 32);
    ASSERT_EQ(wsc.tiles.size(), 6u * 32);
    EXPECT_EQ(Bytes(wsc.tiles.begin() + 5 * 32, wsc.tiles.end()), Bytes(32, 0));
}

// Six tiles of disjoint colours, 7, 6, 5, 4, 4 and 4 of them: first-fit decreasing puts 7 and 6
// together and needs three palettes; 7+4+4 and 6+5+4 fill two.
TEST_F(Tileconv, PackingFitsWhereFirstFitDecreasingDoesNot)
{
    const Group gba = eightBitGroup({indicesFrom(1, 7), indicesFrom(8, 6), indicesFrom(14, 5), indicesFrom(19, 4), indicesFrom(23, 4), indicesFrom(27, 4)});
    const Group wsc = convertsShowingTheSame(gba, {"--bits", "8", "--palettes", "2"}, {.eightBit = true});
    EXPECT_EQ(palettesUsed(wsc.map), 2u);
}

// Sixteen themes of 15 colours, five tiles of 7 of each, the themes taking turns: placed one at a
// time a tile shares a palette with the next theme's, leaving no room for its own theme's others.
TEST_F(Tileconv, TilesOfSixteenThemesFitSixteenPalettes)
{
    std::vector<std::vector<std::uint8_t>> tiles;
    for (unsigned k = 0; k < 5; ++k)
        for (unsigned theme = 0; theme < 16; ++theme) {
            std::vector<std::uint8_t> indices;
            for (unsigned j = 0; j < 7; ++j)
                indices.push_back(static_cast<std::uint8_t>(1 + theme * 15 + (3 * k + j) % 15));
            tiles.push_back(indices);
        }
    const Group wsc = convertsShowingTheSame(eightBitGroup(tiles), {"--bits", "8"}, {.eightBit = true});
    EXPECT_EQ(palettesUsed(wsc.map), 16u);
}

// At the bases' limits: the last two tiles, the last palette, which both tiles share: indices
// 20-28 show the colours of 1-9.
TEST_F(Tileconv, AffineMapComesOutAsEntriesInRows)
{
    Group gba = eightBitGroup({indicesFrom(1, 15), indicesFrom(20, 9)});
    std::copy(gba.palettes.begin() + 2, gba.palettes.begin() + 20, gba.palettes.begin() + 40);
    gba.map.assign(16 * 16, 0);
    gba.map[17] = 1;
    gba.map[255] = 1;
    const Group wsc = convertsShowingTheSame(gba, {"--affine", "--tiles=planar", "--tile-base=1022", "--palette-base=15"},
                                             {.affine = true}, {.planar = true}, 1022, 15);
    EXPECT_EQ(wsc.map.size(), 512u);
    EXPECT_EQ(wordAt(wsc.map, 255), 0x3FFF);
}

// An affine map given --width is read at that width, whatever its size: one of no square's
// size converts, and a square's size is not taken for its side.
TEST_F(Tileconv, AffineMapOfTheWidthGiven)
{
    Group gba = eightBitGroup({indicesFrom(1, 15), indicesFrom(20, 9)});
    gba.map.assign(512, 0);
    gba.map[40] = 1;
    gba.map[511] = 1;
    const Group wsc = convertsShowingTheSame(gba, {"--affine", "--width", "32"}, {.affine = true});
    EXPECT_EQ(wsc.map.size(), 1024u);
    const RunResult compared = view({"--compare", "-v", "--affine", "--width", "32", "gba", "wsc"});
    EXPECT_EQ(compared.output, "gba and wsc show the same screen (512 cells)\n");
    EXPECT_EQ(compared.errors, "");
    EXPECT_EQ(compared.exitStatus, 0);
}

// Indices 1-16 of sixteen colours: one too many. With indices 1 and 2 the same once cut to
// 12 bits, the tile has 15 and fits.
TEST_F(Tileconv, ColoursAreCountedAfterTheCutTo12Bits)
{
    Group gba = eightBitGroup({indicesFrom(1, 16)});
    writeGroup("gba", gba);
    const RunResult refused = conv({"--bits", "8", "--width", "1", "gba", "wsc"});
    EXPECT_EQ(refused.errors, "tileconv: gba.raw: tile 0, shown at cell 0 (column 0, row 0), has 16 colours; "
                              "a palette holds 15 besides colour 0\n");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"gba.map", "gba.pal", "gba.raw"}));

    gba.palettes[4] = static_cast<std::uint8_t>(gba.palettes[2] | 1);
    gba.palettes[5] = gba.palettes[3];
    const Group wsc = convertsShowingTheSame(gba, {"--bits", "8"}, {.eightBit = true});
    EXPECT_EQ(wsc.tiles[0], 0x11);
}

// A pixel of a 4-bit tile: column, row and colour index.
struct Pixel {
    std::size_t x;
    std::size_t y;
    std::uint8_t index;
};

// A 4-bit tile of the pixels given, the rest index 0, as the Game Boy Advance stores it (the left
// pixel of a byte in the low nibble) or as the WonderSwan Color packs it (in the high nibble).
Bytes fourBitTile(const std::vector<Pixel>& pixels, bool wsc)
{
    Bytes tile(32, 0);
    for (const Pixel& p : pixels)
        tile[p.y * 4 + p.x / 2] |= static_cast<std::uint8_t>(p.index << ((p.x % 2 == 0) == wsc ? 4 : 0));
    return tile;
}

std::vector<Pixel> mirroredPixels(std::vector<Pixel> pixels, bool horizontal, bool vertical)
{
    for (Pixel& p : pixels) {
        p.x = horizontal ? 7 - p.x : p.x;
        p.y = vertical ? 7 - p.y : p.y;
    }
    return pixels;
}

// Tiles 1-4 are one tile and its three mirrors, tile 6 another; tiles 0 and 5 no cell names. The
// copy holds the two once, in the order the map names them, the first as tile 2 is: its mirrors
// are named with the flips that show them (a cell's own flips turned with them), and a cell that
// names a tile past the file is refused once the tiles' pixels are read. Their three colours, of
// palettes 0 and 1, are packed into one palette in the order of the source's indices.
TEST_F(Tileconv, DedupeMergesMirroredTilesAndLeavesOutUnnamedOnes)
{
    const std::vector<Pixel> shape{{1, 0, 9}, {0, 2, 3}};
    const std::vector<Pixel> other{{2, 3, 5}};
    Group gba;
    for (const auto& pixels : {std::vector<Pixel>{{4, 4, 1}}, shape, mirroredPixels(shape, true, false),
                               mirroredPixels(shape, false, true), mirroredPixels(shape, true, true),
                               std::vector<Pixel>{{7, 7, 2}}, other}) {
        const Bytes tile = fourBitTile(pixels, false);
        gba.tiles.insert(gba.tiles.end(), tile.begin(), tile.end());
    }
    // Tile 2; 1 h-flipped; 3; 4 v-flipped; 6 in palette 1; 1.
    gba.map = wordBytes({0x0002, 0x0401, 0x0003, 0x0804, 0x1006, 0x0001});
    gba.palettes = distinctPalette();
    const Group wsc = convertsShowingTheSame(gba, {"--dedupe"}, {});
    EXPECT_EQ(wsc.map, wordBytes({0x0000, 0x0000, 0xC000, 0x0000, 0x0001, 0x4000}));
    Bytes tiles = fourBitTile(mirroredPixels({{1, 0, 2}, {0, 2, 1}}, true, false), true);
    const Bytes second = fourBitTile({{2, 3, 3}}, true);
    tiles.insert(tiles.end(), second.begin(), second.end());
    EXPECT_EQ(wsc.tiles, tiles);
    const RunResult compared = view({"--compare", "-v", "--width", "6", "gba", "wsc"});
    EXPECT_EQ(compared.output, "gba and wsc show the same screen (6 cells)\n");
    EXPECT_EQ(compared.exitStatus, 0) << compared.errors;

    // Without it, the source's numbering, every tile written.
    const Group plain = convertsShowingTheSame(gba, {}, {});
    EXPECT_EQ(plain.map, wordBytes({0x0002, 0x4001, 0x0003, 0x8004, 0x0206, 0x0001}));
    EXPECT_EQ(plain.tiles.size(), 7u * 32);

    gba.map = wordBytes({0x0002, 0x0007});
    writeGroup("gba", gba);
    const RunResult refused = conv({"--dedupe", "--width", "2", "gba", "past"});
    EXPECT_EQ(refused.errors, "tileconv: cell 1 (column 1, row 0) names tile 7, but gba.raw holds 7 tiles\n");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "past.map"));
}

// A colour and another that differs only in the lowest bit of each channel: one after the cut.
constexpr std::uint16_t cutColour = 0x2108;
constexpr std::uint16_t sameAfterTheCut = cutColour | 0x0421;

void setColour(Bytes& palettes, std::size_t index, std::uint16_t colour)
{
    palettes[index * 2] = static_cast<std::uint8_t>(colour & 0xFF);
    palettes[index * 2 + 1] = static_cast<std::uint8_t>(colour >> 8);
}

// With --dedupe, tiles that show one picture after the cut to 12 bits are one tile, whether
// their indices differ within a bank kept as a palette (8-bit) or they are drawn from two 4-bit
// palettes, which then pack into one. Without it, the indices stay as they are. 4-bit palettes
// whose colour 0 differs merge alike: index 0 is transparent, and shows the backdrop, colour 0 of
// palette 0, in every palette; unmerged, the palette file is converted whole.
TEST_F(Tileconv, DedupeMergesTilesThatShowOnePictureAfterTheCut)
{
    Group eightBit = eightBitGroup({{1}, {2}});
    setColour(eightBit.palettes, 1, cutColour);
    setColour(eightBit.palettes, 2, sameAfterTheCut);

    Group fourBit;
    for (const std::uint8_t index : {1, 2}) {
        const Bytes tile = fourBitTile({{0, 0, index}}, false);
        fourBit.tiles.insert(fourBit.tiles.end(), tile.begin(), tile.end());
    }
    // Tile 0 and tile 1 in palette 0, tile 0 in palette 1: one colour.
    fourBit.map = wordBytes({0x0000, 0x0001, 0x1000});
    fourBit.palettes = Bytes(64, 0);
    setColour(fourBit.palettes, 1, cutColour);
    setColour(fourBit.palettes, 2, sameAfterTheCut);
    setColour(fourBit.palettes, 17, sameAfterTheCut);
    // Colours 0 apart, and a palette file of 16 palettes, of which the map names two.
    Group fourBitApart = fourBit;
    setColour(fourBitApart.palettes, 16, 0x7FFF);
    fourBitApart.palettes.resize(512);

    const struct {
        const char* name;
        const Group& group;
        bool eightBit;
        bool dedupe;
        std::size_t tiles;
        std::size_t palettes;
    } cases[] = {
        {"8-bit, one bank", eightBit, true, true, 1, 1},
        {"8-bit, one bank", eightBit, true, false, 2, 1},
        {"4-bit, two banks", fourBit, false, true, 1, 1},
        {"4-bit, two banks", fourBit, false, false, 2, 2},
        {"4-bit, two banks of different colours 0", fourBitApart, false, true, 1, 1},
        {"4-bit, two banks of different colours 0", fourBitApart, false, false, 2, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.dedupe ? ", merged" : ""));
        std::vector<std::string> options;
        if (c.eightBit)
            options = {"--bits", "8"};
        if (c.dedupe)
            options.push_back("--dedupe");
        const Group wsc = convertsShowingTheSame(c.group, options, {.eightBit = c.eightBit});
        EXPECT_EQ(wsc.tiles.size(), c.tiles * 32);
        EXPECT_EQ(wsc.palettes.size(), c.palettes * 32);
        std::vector<std::string> compare{"--compare", "--width", std::to_string(c.group.map.size() / 2)};
        if (c.eightBit)
            compare.insert(compare.end(), {"--bits", "8"});
        compare.insert(compare.end(), {"gba", "wsc"});
        const RunResult compared = view(compare);
        EXPECT_EQ(compared.exitStatus, 0) << compared.output << compared.errors;
    }
    // The merged copy of the banks apart, its colour 0 the backdrop, with the pixel's colour made
    // one step off: no longer the same screen.
    const Group apart = convertsShowingTheSame(fourBitApart, {"--dedupe", "--backdrop-transparent"}, {});
    EXPECT_EQ(apart.palettes, wordBytes({0x0000, 0x0444, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes offColour = apart.palettes;
    offColour[2] ^= 0x01;
    folder.write("wsc.pal", offColour);
    std::filesystem::remove(folder.path() / "wsc.h");
    const RunResult differing = view({"--compare", "--width", "3", "gba", "wsc"});
    EXPECT_EQ(differing.errors, "tileview: wsc: 3 of 3 cells differ; first at cell 0 (column 0, row 0)\n"
                                "tileview: cell 0 differs in palette colours\n"
                                "tileview: wsc.map is not its source, unconverted or converted any number of times\n"
                                "tileview: wsc.raw is not its source, unconverted or converted any number of times\n"
                                "tileview: wsc.pal is not its source, unconverted or converted any number of times\n");
    EXPECT_EQ(differing.exitStatus, 1);
}

// Merged, 4-bit palettes keep their numbers only where that writes no palette the map does not
// name (--keep-banks: wherever they fit); else the ones named are renumbered in order, each
// starting with the backdrop, colour 0 of palette 0, which index 0 shows. One glyph, of indices
// 1 and 2, in each palette the cells name; every colour, colour 0 of each palette among them,
// distinct.
TEST_F(Tileconv, MergedFourBitPalettesKeepTheirNumbersOnlyWhereTheyWriteNoMore)
{
    const struct {
        const char* name;
        std::uint16_t secondCell; // the first names palette 1, but where said
        std::vector<std::string> options;
        std::size_t palettes;   // written
        unsigned secondPalette; // of the second cell
    } cases[] = {
        {"palettes 1 and 3", 0x3000, {}, 2, 1},
        {"palettes 1 and 3", 0x3000, {"--keep-banks"}, 4, 3},
        {"palette 1 alone", 0x1000, {}, 1, 0},
        {"palette 1 alone", 0x1000, {"--keep-banks"}, 2, 1},
        {"palettes 1 and 0", 0x0000, {}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + ::testing::PrintToString(c.options));
        Group gba;
        gba.tiles = fourBitTile({{0, 0, 1}, {1, 0, 2}}, false);
        gba.map = wordBytes({0x1000, c.secondCell});
        gba.palettes = distinctPalette();
        gba.palettes.resize(4 * 32);
        std::vector<std::string> options{"--dedupe"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const Group wsc = convertsShowingTheSame(gba, options, {});
        EXPECT_EQ(wsc.tiles.size(), 32u);
        EXPECT_EQ(wsc.palettes.size(), c.palettes * 32);
        EXPECT_EQ(readWscMapEntry(wordAt(wsc.map, 1)).palette, c.secondPalette);
        EXPECT_EQ(wordAt(wsc.palettes, 0), convertPaletteColour(wordAt(gba.palettes, 0)));
        const RunResult compared = view({"--compare", "--width", "2", "gba", "wsc"});
        EXPECT_EQ(compared.output + compared.errors, "");
        EXPECT_EQ(compared.exitStatus, 0);
    }
}

// Merged 4-bit tiles whose palettes the limit cannot hold are refused naming the source's tile:
// tile 0, drawn from palette 1 in the second cell.
// One glyph drawn in sixteen palettes, as the example's screen is, merges palette by palette into
// its shapes, which merging the picture shown cannot: the fewer tiles are written.
TEST_F(Tileconv, DedupeWritesTheFewerTilesOfTheTwoMerges)
{
    copyExampleGroup(folder.path());
    const RunResult converted = conv({"--dedupe", "demo", "out"});
    EXPECT_EQ(converted.exitStatus, 0) << converted.errors;
    EXPECT_EQ(folder.read("out.raw").size(), 8u * 32);
    EXPECT_EQ(folder.read("out.pal").size(), 16u * 32);
    const RunResult compared = view({"--compare", "demo", "out"});
    EXPECT_EQ(compared.output + compared.errors, "");
    EXPECT_EQ(compared.exitStatus, 0);
}

TEST_F(Tileconv, MergedFourBitTilesBeyondTheLimitAreRefusedByTheirOwnNumbers)
{
    std::vector<Pixel> fifteen;
    for (std::uint8_t i = 1; i < 16; ++i)
        fifteen.push_back({static_cast<std::size_t>(i % 8), static_cast<std::size_t>(i / 8), i});
    Group gba;
    for (int t = 0; t < 2; ++t) {
        const Bytes tile = fourBitTile(fifteen, false);
        gba.tiles.insert(gba.tiles.end(), tile.begin(), tile.end());
    }
    gba.map = wordBytes({0x0001, 0x1000});
    gba.palettes = distinctPalette();
    gba.palettes.resize(64);
    setColour(gba.palettes, 16, wordAt(gba.palettes, 0));
    writeGroup("gba", gba);
    const RunResult refused = conv({"--dedupe", "--palettes", "1", "--width", "2", "gba", "out"});
    EXPECT_EQ(refused.errors, "tileconv: the tiles' colours need 2 palettes by the best packing found, more than the 1 "
                              "allowed: tile 0, shown at cell 1 (column 1, row 0), of 15 colours, has no room\n");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.map"));
}

// --backdrop-transparent: a pixel of the backdrop's colour after the cut becomes colour 0, so
// that a tile of it is the blank tile's copy; tileview sees the same screen, as the console shows
// a bottom layer over the backdrop. 4-bit tiles take it only when merged.
TEST_F(Tileconv, BackdropTransparentMakesPixelsOfTheBackdropsColourColourZero)
{
    Group eightBit = eightBitGroup({{}, {5}});
    setColour(eightBit.palettes, 0, cutColour);
    setColour(eightBit.palettes, 5, sameAfterTheCut);
    Group fourBit;
    fourBit.tiles = Bytes(32, 0);
    const Bytes shown = fourBitTile({{3, 4, 3}}, false);
    fourBit.tiles.insert(fourBit.tiles.end(), shown.begin(), shown.end());
    fourBit.map = wordBytes({0x0000, 0x0001});
    fourBit.palettes = Bytes(32, 0);
    setColour(fourBit.palettes, 0, cutColour);
    setColour(fourBit.palettes, 3, sameAfterTheCut);
    for (const bool eight : {true, false}) {
        SCOPED_TRACE(eight);
        const Group& gba = eight ? eightBit : fourBit;
        std::vector<std::string> options{"--dedupe"};
        if (eight)
            options.insert(options.begin(), {"--bits", "8"});
        EXPECT_EQ(convertsShowingTheSame(gba, options, {.eightBit = eight}).tiles.size(), 2u * 32);
        // Colour 0 where the source has a colour: the same screen only over the backdrop.
        options.insert(options.end(), {"--backdrop-transparent", "--width", "2", "gba", "wsc"});
        const RunResult converted = conv(options);
        EXPECT_EQ(converted.exitStatus, 0) << converted.errors;
        EXPECT_EQ(readGroup("wsc").tiles.size(), 32u);
        std::vector<std::string> compare{"--compare", "--width", "2", "gba", "wsc"};
        if (eight)
            compare.insert(compare.begin(), {"--bits", "8"});
        const RunResult compared = view(compare);
        EXPECT_EQ(compared.exitStatus, 0) << compared.output << compared.errors;
    }
    writeGroup("gba", fourBit);
    const RunResult refused = conv({"--backdrop-transparent", "--width", "2", "gba", "kept"});
    EXPECT_EQ(refused.errors, "tileconv: --backdrop-transparent takes 4-bit tiles only with --dedupe\n");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "kept.map"));
}

// Three 8-bit tiles of one shape in three sets of 15 colours, each crossing banks so that they are
// packed, one palette each; the third mirrored. Each palette's colours are ordered by the shape, so
// the three are one tile, named in three palettes, the third with its flip. Without --dedupe the
// colours keep their order: the second tile, whose colours run the other way, is another tile.
TEST_F(Tileconv, DedupeOrdersPackedColoursSoThatTilesOfOneShapeMerge)
{
    std::vector<std::uint8_t> first(15);
    std::vector<std::uint8_t> second(15);
    std::vector<std::uint8_t> third(16, 0);
    for (unsigned i = 0; i < 15; ++i) {
        first[i] = static_cast<std::uint8_t>(20 + i);
        second[i] = static_cast<std::uint8_t>(114 - i);
    }
    // Rows 0 and 1 of the first tile, mirrored left to right.
    for (unsigned i = 0; i < 15; ++i)
        third[i / 8 * 8 + 7 - i % 8] = static_cast<std::uint8_t>(200 + i);
    Group gba = eightBitGroup({first, second, third});
    // No cell flips the third.
    gba.map[5] = static_cast<std::uint8_t>(gba.map[5] & ~0x0C);
    for (const bool planar : {false, true}) {
        SCOPED_TRACE(planar);
        std::vector<std::string> options{"--bits", "8", "--dedupe"};
        if (planar)
            options.push_back("--tiles=planar");
        const Group wsc = convertsShowingTheSame(gba, options, {.eightBit = true}, {.planar = planar});
        ASSERT_EQ(wsc.map.size(), 6u);
        EXPECT_EQ(wsc.tiles.size(), 32u);
        EXPECT_EQ(palettesUsed(wsc.map), 3u);
        EXPECT_EQ(wsc.palettes.size(), 3u * 32);
        for (std::size_t e = 0; e < 3; ++e) {
            const MapCell cell = readWscMapEntry(wordAt(wsc.map, e));
            EXPECT_EQ(cell.tile, 0) << e;
            EXPECT_EQ(cell.flipHorizontal, e == 2) << e;
            EXPECT_FALSE(cell.flipVertical) << e;
        }
        const RunResult compared = view({"--compare", "-v", "--bits", "8", "--width", "3", planar ? "--tiles=planar" : "--tiles=packed", "gba", "wsc"});
        EXPECT_EQ(compared.output, "gba and wsc show the same screen (3 cells)\n");
        EXPECT_EQ(compared.exitStatus, 0) << compared.errors;
    }
    const Group plain = convertsShowingTheSame(gba, {"--bits", "8"}, {.eightBit = true});
    EXPECT_EQ(plain.tiles.size(), 3u * 32);
    const Group merged = convertsShowingTheSame(gba, {"--bits", "8", "--dedupe", "--palettes", "3"}, {.eightBit = true});
    EXPECT_EQ(merged.tiles.size(), 32u);
}

// 1100 tiles, none the same or a mirror of another (only tile pixel 0 is 15); the map, 32 x 32
// cells, names 1024 of them, the last first. Without --dedupe the file is refused by its count;
// with it only the tiles the map names count, renumbered in its order, up to the tile base's limit.
TEST_F(Tileconv, DedupeTakesATileFileOfMoreThan1024WhoseMapNames1024)
{
    const auto tileOf = [](std::size_t t, bool wsc) {
        std::vector<Pixel> pixels{{0, 0, 15}};
        for (std::size_t digit = 0; digit < 4; ++digit)
            pixels.push_back({digit + 1, 0, static_cast<std::uint8_t>(t >> (3 * digit) & 7)});
        return fourBitTile(pixels, wsc);
    };
    Group gba;
    for (std::size_t t = 0; t < 1100; ++t) {
        const Bytes tile = tileOf(t, false);
        gba.tiles.insert(gba.tiles.end(), tile.begin(), tile.end());
    }
    for (std::size_t e = 0; e < 1024; ++e) {
        const std::uint16_t entry = static_cast<std::uint16_t>(1023 - e);
        gba.map.push_back(static_cast<std::uint8_t>(entry & 0xFF));
        gba.map.push_back(static_cast<std::uint8_t>(entry >> 8));
    }
    gba.palettes = distinctPalette();
    writeGroup("gba", gba);
    const RunResult refused = conv({"gba", "plain"});
    EXPECT_EQ(refused.errors, "tileconv: gba.raw holds 1100 tiles: from tile base 0 only 1024 fit\n");
    EXPECT_EQ(refused.exitStatus, 1);

    const Group wsc = convertsShowingTheSame(gba, {"--dedupe"}, {});
    ASSERT_EQ(wsc.tiles.size(), 1024u * 32);
    for (std::size_t e = 0; e < 1024; ++e) {
        // Tiles 512 on through the tile bank bit, 13.
        ASSERT_EQ(wordAt(wsc.map, e), (e & 0x1FF) | (e & 0x200) << 4);
        ASSERT_EQ(Bytes(wsc.tiles.begin() + static_cast<std::ptrdiff_t>(e * 32),
                        wsc.tiles.begin() + static_cast<std::ptrdiff_t>(e * 32 + 32)),
                  tileOf(1023 - e, true))
            << e;
    }
    const RunResult compared = view({"--compare", "--width", "1024", "gba", "wsc"});
    EXPECT_EQ(compared.output + compared.errors, "");
    EXPECT_EQ(compared.exitStatus, 0);

    const RunResult past = conv({"--dedupe", "--tile-base", "1", "gba", "past"});
    EXPECT_EQ(past.errors, "tileconv: gba.raw holds 1024 distinct tiles that the map names: from tile base 1 only "
                           "1023 fit\n");
    EXPECT_EQ(past.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "past.map"));
    // One cell fewer names one tile fewer, which fits from base 1.
    gba.map.resize(1023 * 2);
    gba.map.insert(gba.map.end(), {0xFF, 0x03});
    const Group based = convertsShowingTheSame(gba, {"--dedupe", "--tile-base", "1"}, {}, {}, 1);
    EXPECT_EQ(based.tiles.size(), 1023u * 32);
    EXPECT_EQ(wordAt(based.map, 1023), 1);
}

// A tile of 16 colours, shown twice, the second time mirrored: 13 colours of 3 pixels far from
// the rest, one colour (X) of a single pixel 6.93 from its nearest, and two (Y, 2 pixels; Z, 22)
// 1 apart. Merging the least-used colour would move X's pixel by 6.93; the cheapest merge moves
// Y's two pixels by 1 into Z. tileconv and tileview --compare give the same figures.
TEST_F(Tileconv, ReduceColoursMergesWhatChangesThePictureLeast)
{
    Group gba;
    gba.palettes.assign(512, 0);
    const auto setColour = [&](std::size_t index, std::uint16_t colour) { setWord(gba.palettes, index, colour); };
    std::vector<std::uint8_t> pixels;
    for (unsigned i = 0; i < 13; ++i) {
        setColour(1 + i, colourOf(i % 4 * 5, i / 4 * 5, 15));
        pixels.insert(pixels.end(), 3, static_cast<std::uint8_t>(1 + i));
    }
    setColour(14, colourOf(4, 4, 4)); // X
    setColour(15, colourOf(0, 0, 8)); // Y
    setColour(16, colourOf(0, 0, 9)); // Z
    pixels.push_back(14);
    pixels.insert(pixels.end(), 2, 15);
    pixels.insert(pixels.end(), 22, 16);
    appendEightBitTile(gba.tiles, pixels);
    gba.map = wordBytes({0x0000, 0x0400});
    writeGroup("gba", gba);

    const RunResult refused = conv({"--bits", "8", "--width", "2", "gba", "wsc"});
    EXPECT_EQ(refused.exitStatus, 1);
    const RunResult converted = conv({"--bits", "8", "--width", "2", "--reduce-colours", "gba", "wsc"});
    const std::string figures = "2 pixels of 1 tile changed colour, by at most 1.00 in 12-bit colour\n";
    EXPECT_EQ(converted.output, "tileconv: " + figures);
    EXPECT_EQ(converted.errors, "");
    EXPECT_EQ(converted.exitStatus, 0);
    // The screen as the source shows it, Y's pixels in Z's colour.
    std::vector<int> expected = shownByGba(gba, {.eightBit = true});
    const int y = convertPaletteColour(colourOf(0, 0, 8));
    const int z = convertPaletteColour(colourOf(0, 0, 9));
    EXPECT_EQ(std::count(expected.begin(), expected.end(), y), 4);
    std::replace(expected.begin(), expected.end(), y, z);
    EXPECT_EQ(shownByWsc(readGroup("wsc"), {}, 0, 0, std::nullopt), expected);

    const RunResult asked = view({"--compare", "--bits", "8", "--width", "2", "--reduce-colours", "gba", "wsc"});
    EXPECT_EQ(asked.output, "tileview: wsc: " + figures);
    EXPECT_EQ(asked.errors, "");
    EXPECT_EQ(asked.exitStatus, 0);
    const RunResult unasked = view({"--compare", "--bits", "8", "--width", "2", "gba", "wsc"});
    EXPECT_EQ(unasked.exitStatus, 1);
    EXPECT_EQ(unasked.output, "");
    EXPECT_EQ(unasked.errors.rfind("tileview: wsc: 2 of 2 cells differ", 0), 0u) << unasked.errors;
}

// Three tiles of 15 colours each need three palettes; two are allowed. A (64 pixels) and B (45
// pixels, the rest transparent) differ by 1 in blue in every colour, C lies 12 away: the least
// change gives B A's colours, and its 45 pixels move by 1.
TEST_F(Tileconv, ReduceColoursFitsTheTilesToThePalettesAllowed)
{
    Group gba;
    gba.palettes.assign(512, 0);
    const auto setColour = [&](std::size_t index, std::uint16_t colour) { setWord(gba.palettes, index, colour); };
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    std::vector<std::uint8_t> c;
    for (unsigned i = 0; i < 15; ++i) {
        const unsigned red = 3 * (i % 5) + 1;
        const unsigned green = 3 * (i / 5) + 1;
        setColour(1 + i, colourOf(red, green, 0));
        setColour(17 + i, colourOf(red, green, 1));
        setColour(33 + i, colourOf(red, green, 12));
        a.insert(a.end(), i == 14 ? 8 : 4, static_cast<std::uint8_t>(1 + i));
        b.insert(b.end(), 3, static_cast<std::uint8_t>(17 + i));
        c.insert(c.end(), i == 14 ? 8 : 4, static_cast<std::uint8_t>(33 + i));
    }
    b.resize(64, 0);
    appendEightBitTile(gba.tiles, a);
    appendEightBitTile(gba.tiles, b);
    appendEightBitTile(gba.tiles, c);
    gba.map = wordBytes({0x0000, 0x0001, 0x0002, 0x0401});
    writeGroup("gba", gba);

    const RunResult refused = conv({"--bits", "8", "--width", "4", "--palettes", "2", "gba", "wsc"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.errors.find("need 3 palettes by the best packing found, more than the 2 allowed"),
              std::string::npos) << refused.errors;
    const RunResult converted = conv({"--bits", "8", "--width", "4", "--palettes", "2", "--reduce-colours", "gba", "wsc"});
    const std::string figures = "45 pixels of 1 tile changed colour, by at most 1.00 in 12-bit colour\n";
    EXPECT_EQ(converted.output, "tileconv: " + figures);
    EXPECT_EQ(converted.errors, "");
    EXPECT_EQ(converted.exitStatus, 0);
    const Group wsc = readGroup("wsc");
    EXPECT_EQ(wsc.palettes.size(), 2u * 32);
    std::vector<int> expected = shownByGba(gba, {.eightBit = true});
    for (unsigned i = 0; i < 15; ++i) {
        const int from = convertPaletteColour(wordAt(gba.palettes, 17 + i));
        const int to = convertPaletteColour(wordAt(gba.palettes, 1 + i));
        std::replace(expected.begin(), expected.end(), from, to);
    }
    EXPECT_EQ(shownByWsc(wsc, {}, 0, 0, std::nullopt), expected);

    const RunResult asked =
        view({"--compare", "--bits", "8", "--width", "4", "--reduce-colours", "gba", "wsc"});
    EXPECT_EQ(asked.output, "tileview: wsc: " + figures);
    EXPECT_EQ(asked.exitStatus, 0);
}

// Each refusal says why, with status 1, and writes nothing.
TEST_F(Tileconv, RefusalsWriteNothing)
{
    const Group sixteen = eightBitGroup({indicesFrom(1, 15), indicesFrom(1, 15), indicesFrom(20, 10)});
    Group notWholeTiles = sixteen;
    notWholeTiles.tiles.pop_back();
    Group oddPalette = sixteen;
    oddPalette.palettes.push_back(0);
    Group tooManyColours = sixteen;
    tooManyColours.palettes.insert(tooManyColours.palettes.end(), {0, 0});
    Group oddMap = sixteen;
    oddMap.map.push_back(0);
    Group pastTheTiles = sixteen;
    pastTheTiles.map[2] = 3;
    Group manyPalettes;
    manyPalettes.tiles.assign(32, 0);
    manyPalettes.map = wordBytes({0x0000, 0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000});
    manyPalettes.palettes.assign(512, 0);
    // A map past the most converted (rows of 32 cells, each naming tile 0).
    Group pastTheLargestMap = manyPalettes;
    pastTheLargestMap.map.assign((std::size_t{8} << 20) + 64, 0);
    // A palette file past what is converted whole.
    Group pastSixteen = manyPalettes;
    pastSixteen.palettes.assign(64 * 1024 + 2, 0);
    // Two screen blocks side by side, the second one's first entry naming a tile not there.
    Group blocks;
    blocks.tiles.assign(64, 0);
    blocks.palettes.assign(32, 0);
    blocks.map.assign(2 * 2048, 0);
    blocks.map[2048] = 1;
    // An affine map of the size given, entry 40 naming a tile not there.
    const auto affineOfRows = [&](std::size_t size) {
        Group affine = sixteen;
        affine.map.assign(size, 0);
        affine.map[40] = 5;
        return affine;
    };
    struct Case {
        Group group;
        std::vector<std::string> options;
        std::string message;
    };
    const std::vector<Case> cases{
        // Maps of a single row of cells, unless the case is about the width.
        {notWholeTiles, {"--bits", "8", "--width", "3"}, "gba.raw: 191 bytes is not a whole number of 64-byte tiles"},
        {oddPalette, {"--bits", "8", "--width", "3"}, "gba.pal: 513 bytes is not a whole number of 2-byte colours"},
        {oddMap, {"--bits", "8"}, "gba.map: 7 bytes is not a whole number of 2-byte entries"},
        {tooManyColours, {"--bits", "8", "--width", "3"}, "gba.pal holds 257 colours, more than the 256 of an 8-bit palette"},
        {sixteen, {"--bits", "8", "--width", "2"}, "gba.map holds 3 entries, not a multiple of the width of 2 cells"},
        {sixteen, {"--bits", "8"}, "gba.map holds 3 entries, not a multiple of the width of 32 cells"},
        {sixteen, {"--affine"},
         "gba.map: 6 bytes is not an affine map the Game Boy Advance has: 16 x 16, 32 x 32, 64 x 64 or 128 x 128 "
         "cells (256, 1024, 4096 or 16384 bytes); --width tells the width of another"},
        {pastTheTiles, {"--bits", "8", "--width", "3"}, "cell 1 (column 1, row 0) names tile 3, but gba.raw holds 3 tiles"},
        {sixteen, {"--bits", "8", "--width", "3", "--tile-base", "1022"},
         "gba.raw holds 3 tiles: from tile base 1022 only 2 fit"},
        {sixteen, {"--bits", "8", "--width", "3", "--palettes", "1"},
         "the tiles' colours need 2 palettes by the best packing found, more than the 1 allowed: tile 2, shown at "
         "cell 2 (column 2, row 0), of 10 colours, has no room"},
        {manyPalettes, {"--width", "8", "--palette-base", "10"}, "the map uses 8 palettes, more than the 6 allowed"},
        {pastTheLargestMap, {}, "gba.map: 8388672 bytes, more than the 8388608 of a map converted"},
        {pastSixteen, {"--width", "8"},
         "gba.pal: 65538 bytes, more than the 65536 of a palette file converted whole; --palettes 16 converts the "
         "first 16 palettes"},
        {blocks, {"--bits", "8", "--width", "64", "--blocks"},
         "the cell at column 32, row 0 (map entry 1024) names tile 1, but gba.raw holds 1 tile"},
        // Read at the width given: rows of 32 cells, whether or not the size is a square's.
        {affineOfRows(512), {"--affine", "--width", "24"}, "gba.map holds 512 entries, not a multiple of the width of 24 cells"},
        {affineOfRows(512), {"--affine", "--width", "32"}, "cell 40 (column 8, row 1) names tile 5, but gba.raw holds 3 tiles"},
        {affineOfRows(256), {"--affine", "--width", "32"}, "cell 40 (column 8, row 1) names tile 5, but gba.raw holds 3 tiles"},
        {manyPalettes, {"--tile-base", "1023", "--blocks"},
         "gba.map holds 8 entries, not whole rows of screen blocks: at a width of 32 cells a row is 1 block of "
         "32 x 32 cells, 1024 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        for (const char* suffix : {".map", ".raw", ".pal"})
            std::filesystem::remove(folder.path() / (std::string("gba") + suffix));
        writeGroup("gba", c.group);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"gba", "wsc"});
        const RunResult result = conv(arguments);
        expectConvFailed(result, c.message);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"gba.map", "gba.pal", "gba.raw"}));
    }
    std::filesystem::remove(folder.path() / "gba.pal");
    const RunResult missing = conv({"gba", "wsc"});
    EXPECT_EQ(missing.errors, "tileconv: cannot read gba.pal: No such file or directory\n");
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"gba.map", "gba.raw"}));
    const RunResult suffixed = conv({"gba.map", "wsc"});
    EXPECT_EQ(suffixed.errors, "tileconv: cannot read gba.map.map: No such file or directory; a group is named "
                               "without its suffix: gba\n");
    EXPECT_EQ(suffixed.exitStatus, 1);
}

// A compressed file or an array source, read whole, is refused past 256 MiB by its size, before
// any of it is read (the files here are sparse).
TEST_F(Tileconv, FileReadWholeIsRefusedPastItsLargest)
{
    copyExampleGroup(folder.path());
    const std::uintmax_t past = (std::uintmax_t{256} << 20) + 1;
    std::filesystem::resize_file(folder.path() / "demo.raw", past);
    folder.write("big.c", {});
    std::filesystem::resize_file(folder.path() / "big.c", past);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--compressed=tiles", "demo", "wsc"}, "demo.raw"},
        {{"big.c", "wsc"}, "big.c"},
        {{"--palette", "big.c:big", "demo", "wsc"}, "big.c"},
    };
    const std::vector<std::string> before = folder.names();
    for (const auto& [arguments, file] : cases) {
        SCOPED_TRACE(arguments.front());
        const RunResult result = conv(arguments);
        EXPECT_EQ(result.errors, "tileconv: cannot read " + file +
                                     ": 268435457 bytes, more than the 268435456 a compressed file or array source "
                                     "is read to\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.names(), before);
    }
}

TEST_F(Tileconv, TileBasePastTheLastTileIsRefusedNamingTheCell)
{
    Group gba;
    gba.tiles.assign(32, 0);
    gba.palettes.assign(32, 0);
    gba.map = wordBytes({0x0000, 0x0001});
    writeGroup("gba", gba);
    folder.write("wsc.raw", {1, 2, 3});
    const RunResult result = conv({"--tile-base", "1023", "--width", "1", "gba", "wsc"});
    EXPECT_EQ(result.errors, "tileconv: cell 1 (column 0, row 1) names tile 1: at tile base 1023 that is tile 1024, "
                             "past 1023\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"gba.map", "gba.pal", "gba.raw", "wsc.raw"}));
    EXPECT_EQ(folder.read("wsc.raw"), (Bytes{1, 2, 3}));
}

// An output that is an input under another name is refused before anything is written.
TEST_F(Tileconv, OutputThatIsAnInputIsRefused)
{
    copyExampleGroup(folder.path());
    std::filesystem::create_hard_link(folder.path() / "demo.pal", folder.path() / "copy.pal");
    const RunResult result = conv({"demo", "copy"});
    EXPECT_EQ(result.errors, "tileconv: cannot write copy.pal: it is demo.pal, one of the group's files\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"copy.pal", "demo.map", "demo.pal", "demo.raw"}));
    EXPECT_EQ(folder.read("demo.pal"), readFile(std::filesystem::path(TILEPORT_SOURCE_DIR) / "examples/demo.pal"));
}

// Only the names Windows keeps for its devices are refused, not those that begin like them.
TEST_F(Tileconv, NamesBesideADevicesAreWritten)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(conv({"demo", "out"}).exitStatus, 0);
    for (const char* group : {"com10", "auxiliary", "nul_", "lpt", "con-1"}) {
        SCOPED_TRACE(group);
        const RunResult result = conv({"demo", group});
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(folder.read(std::string(group) + ".pal"), folder.read("out.pal"));
    }
}

// The lock beside the group, while another run holds it (or a stopped one left it), refuses the
// run before any output is made, and is left for its owner, or for the user, to remove.
TEST_F(Tileconv, HeldLockRefusesTheRunAndWritesNothing)
{
    copyExampleGroup(folder.path());
    folder.write("old.map", {1, 2});
    folder.write("old.lock", {});
    for (const char* group : {"old", "new"}) {
        SCOPED_TRACE(group);
        if (std::string(group) == "new")
            std::filesystem::rename(folder.path() / "old.lock", folder.path() / "new.lock");
        const RunResult result = conv({"demo", group});
        EXPECT_EQ(result.errors, std::string("tileconv: ") + group + ".lock exists: another run is writing these "
                                 "files (if none is, remove " + group + ".lock)\n");
        EXPECT_EQ(result.exitStatus, 1);
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "new.lock", "old.map"}));
    EXPECT_EQ(folder.read("old.map"), (Bytes{1, 2}));

    std::filesystem::remove(folder.path() / "new.lock");
    const RunResult freed = conv({"demo", "new"});
    EXPECT_EQ(freed.exitStatus, 0) << freed.errors;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "new.h", "new.inc",
                                                         "new.map", "new.pal", "new.raw", "old.map"}));
}

TEST_F(Tileconv, MalformedCommandLinesAreRefused)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"a"}, "expected a gba group and a wsc group, or sources and an output folder, got 1 operand"},
        {{"a", "b.pal"}, "a wsc group is named without its suffix: b, not b.pal"},
        {{"a", "b/"}, "a wsc group is its files' name without the suffix: 'b/' names no file"},
        {{"a", ""}, "a wsc group is its files' name without the suffix: '' names no file"},
        {{"a", "b/."}, "a wsc group is its files' name without the suffix: 'b/.' names no file"},
        {{"a", "b/.."}, "a wsc group is its files' name without the suffix: 'b/..' names no file"},
        {{"a", ".."}, "a wsc group is its files' name without the suffix: '..' names no file"},
        {{"a", "aux"}, "a wsc group is its files' name without the suffix: 'aux' names the device AUX on Windows, "
                       "whatever the suffix"},
        {{"a", "out/Nul"}, "a wsc group is its files' name without the suffix: 'out/Nul' names the device NUL on "
                           "Windows, whatever the suffix"},
        {{"a", "x\\com1.txt"}, "a wsc group is its files' name without the suffix: 'x\\com1.txt' names the device "
                               "COM1 on Windows, whatever the suffix"},
        {{"a", "LPT9 .map"}, "a wsc group is its files' name without the suffix: 'LPT9 .map' names the device LPT9 on "
                             "Windows, whatever the suffix"},
        {{"a", "conout$"}, "a wsc group is its files' name without the suffix: 'conout$' names the device CONOUT$ on "
                           "Windows, whatever the suffix"},
        {{"--bits", "6", "a", "b"}, "--bits takes 4 or 8, not '6'"},
        {{"--tiles=linear", "a", "b"}, "--tiles takes packed or planar, not 'linear'"},
        {{"--tile-base", "1024", "a", "b"}, "--tile-base takes a number from 0 to 1023, not '1024'"},
        {{"--palette-base", "16", "a", "b"}, "--palette-base takes a number from 0 to 15, not '16'"},
        {{"--palettes", "0", "a", "b"}, "--palettes takes a number from 1 to 16, not '0'"},
        {{"--palettes", "5", "--palette-base", "12", "a", "b"},
         "--palettes 5 from --palette-base 12 passes palette 15: at most 4 fit"},
        {{"--affine", "--bits", "4", "a", "b"}, "--affine maps have 8-bit tiles: --bits 4 does not go with it"},
        {{"--affine", "--blocks", "a", "b"}, "--blocks does not go with --affine: an affine map is stored in rows"},
        {{"--blocks", "--width", "40", "a", "b"},
         "--blocks reads the map as 32 x 32-cell screen blocks: --width must be a multiple of 32, not 40"},
        {{"--width"}, "option '--width' needs a value"},
        {{"--affine=1", "a", "b"}, "option '--affine' takes no value"},
        {{"--dedupe=yes", "a", "b"}, "option '--dedupe' takes no value"},
        {{"--keep-banks=1", "a", "b"}, "option '--keep-banks' takes no value"},
        {{"--scale", "2", "a", "b"}, "unrecognised option '--scale'"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        const RunResult result = conv(arguments);
        EXPECT_EQ(result.errors, "tileconv: " + message + "\nTry 'tileconv --help' for more information.\n");
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 2);
    }
    const RunResult help = conv({"--bits", "6", "--help"});
    EXPECT_EQ(help.output.rfind("Usage: tileconv [--bits 4|8] [--affine]", 0), 0u) << help.output;
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(conv({"--version"}).output, "tileconv " TILEPORT_VERSION "\n");
}

} // namespace

} // namespace tileport
