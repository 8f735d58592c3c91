#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"

#include <bitset>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using WordCase = std::pair<std::uint16_t, std::uint16_t>;

static_assert(convertMapEntry(0x3A7F) == 0xA67F);
static_assert(swapTilePixels(0xA5) == 0x5A);
static_assert(convertPaletteColour(0x1234) == 0x0A82);

TEST(MapEntry, WorkedValues)
{
    const std::vector<WordCase> cases{
        {0x0000, 0x0000}, {0xFFFF, 0xFFFF}, {0x0001, 0x0001}, {0x0200, 0x2000},
        {0x0400, 0x4000}, {0x0800, 0x8000}, {0x1000, 0x0200}, {0xF000, 0x1E00},
        {0x2C05, 0xC405}, {0x3A7F, 0xA67F},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(convertMapEntry(input), output) << std::hex << "input 0x" << input;
}

// Each input bit lands where the two entry layouts put its field.
TEST(MapEntry, EveryBitMovesToItsField)
{
    const int target[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 9, 10, 11, 12};
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_EQ(convertMapEntry(static_cast<std::uint16_t>(1u << bit)), 1u << target[bit])
            << "input bit " << bit;
}

TEST(MapEntry, IsAPermutationOfAllWords)
{
    std::bitset<65536> seen;
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        const std::uint16_t output = convertMapEntry(static_cast<std::uint16_t>(word));
        ASSERT_FALSE(seen[output]) << "two inputs give 0x" << std::hex << output;
        seen[output] = true;
    }
}

// Converting keeps every field, as the readers of the two layouts see it.
TEST(MapEntry, ConversionKeepsEveryField)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        const auto entry = static_cast<std::uint16_t>(word);
        ASSERT_EQ(readWscMapEntry(convertMapEntry(entry)), readGbaMapEntry(entry)) << "entry " << word;
    }
    EXPECT_EQ(readGbaMapEntry(0xAE05), (MapCell{0x205, true, true, 10}));
    EXPECT_EQ(readWscMapEntry(0x7405), (MapCell{0x205, true, false, 10}));
}

TEST(MapEntry, ConvertingTwiceDoesNotRestore)
{
    EXPECT_EQ(convertMapEntry(convertMapEntry(0x1000)), 0x2000);
}

TEST(TilePixels, WorkedValues)
{
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> cases{
        {0x12, 0x21}, {0xF0, 0x0F}, {0xA5, 0x5A}, {0x00, 0x00}, {0xFF, 0xFF}};
    for (const auto& [input, output] : cases)
        EXPECT_EQ(swapTilePixels(input), output) << "input " << int{input};
}

TEST(TilePixels, SwapsNibblesOfEveryByteAndUndoesItself)
{
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const auto input = static_cast<std::uint8_t>(byte);
        const std::uint8_t output = swapTilePixels(input);
        ASSERT_EQ(output >> 4, input & 0x0F) << "byte " << byte;
        ASSERT_EQ(output & 0x0F, input >> 4) << "byte " << byte;
        ASSERT_EQ(swapTilePixels(output), input) << "byte " << byte;
    }
}

TEST(PaletteColour, WorkedValues)
{
    const std::vector<WordCase> cases{
        {0x7FFF, 0x0FFF}, {0x001F, 0x0F00}, {0x03E0, 0x00F0}, {0x7C00, 0x000F},
        {0x4210, 0x0888}, {0x1234, 0x0A82}, {0x0421, 0x0000}, {0x8000, 0x0000},
        {0xFFFF, 0x0FFF},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(convertPaletteColour(input), output) << std::hex << "input 0x" << input;
}

TEST(TilePixels, ReadersAgreeAcrossTheConversion)
{
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const std::uint8_t gba[4] = {static_cast<std::uint8_t>(byte), 0, 0, 0};
        const std::uint8_t wsc[4] = {swapTilePixels(gba[0]), 0, 0, 0};
        ASSERT_EQ(wscTilePixel(wsc, 0), gbaTilePixel(gba, 0)) << "byte " << byte;
        ASSERT_EQ(wscTilePixel(wsc, 1), gbaTilePixel(gba, 1)) << "byte " << byte;
    }
    const std::uint8_t row[4] = {0x21, 0x43, 0x65, 0x87};
    EXPECT_EQ(gbaTilePixel(row, 0), 1);
    EXPECT_EQ(gbaTilePixel(row, 7), 8);
    EXPECT_EQ(wscTilePixel(row, 0), 2);
    EXPECT_EQ(wscTilePixel(row, 7), 7);
}

TEST(PaletteColour, ReadersSeeEachChannelLoseItsLowestBit)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        const auto colour = static_cast<std::uint16_t>(word);
        const ColourChannels gba = readGbaColour(colour);
        const ColourChannels halved{static_cast<std::uint8_t>(gba.red >> 1), static_cast<std::uint8_t>(gba.green >> 1),
                                    static_cast<std::uint8_t>(gba.blue >> 1)};
        ASSERT_EQ(readWscColour(convertPaletteColour(colour)), halved) << "colour " << word;
    }
    EXPECT_EQ(readGbaColour(0x7C1F), (ColourChannels{31, 0, 31}));
    EXPECT_EQ(readWscColour(0x0A82), (ColourChannels{10, 8, 2}));
}

// Over all words: bit 15 is ignored, the top nibble stays clear, and each 4-bit channel is
// its 5-bit channel without the lowest bit.
TEST(PaletteColour, ChannelsOverTheWholeRange)
{
    for (unsigned word = 0; word <= 0x7FFF; ++word) {
        const auto input = static_cast<std::uint16_t>(word);
        const std::uint16_t output = convertPaletteColour(input);
        ASSERT_EQ(output, convertPaletteColour(static_cast<std::uint16_t>(word | 0x8000))) << "word " << word;
        ASSERT_EQ(output >> 12, 0) << "word " << word;
        ASSERT_EQ((output >> 8) & 0xF, (word & 0x1F) / 2) << "red of word " << word;
        ASSERT_EQ((output >> 4) & 0xF, ((word >> 5) & 0x1F) / 2) << "green of word " << word;
        ASSERT_EQ(output & 0xF, ((word >> 10) & 0x1F) / 2) << "blue of word " << word;
    }
}

} // namespace
