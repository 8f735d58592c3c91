#include "convert/layout.hpp"
#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace tileport {

namespace {

using WordCase = std::pair<std::uint16_t, std::uint16_t>;

static_assert(convertMapEntry(0x3A7F) == 0xA67F);
static_assert(swapTilePixels(0xA5) == 0x5A);
static_assert(convertPaletteColour(0x1234) == 0x0A82);
static_assert(widenFiveBits(31) == 255 && widenFiveBits(16) == 132 && widenFourBits(15) == 255 && widenFourBits(8) == 136);
static_assert(readWord(std::array<unsigned char, 4>{0x34, 0x12, 0xCD, 0xAB}.data(), 1) == 0xABCD);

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

// A planar row written from pixels reads back as those pixels; a known row checks the bit order
// against the display's (plane 0 first, leftmost pixel in bit 7).
TEST(TilePixels, PlanarRowsRoundTripAndKeepTheDisplaysBitOrder)
{
    const std::array<std::uint8_t, tileSide> pixels{0x1, 0x2, 0x4, 0x8, 0xF, 0x0, 0x5, 0xA};
    const auto row = planarTileRow(pixels);
    EXPECT_EQ(row, (std::array<std::uint8_t, tileRowBytes>{0x8A, 0x49, 0x2A, 0x19}));
    for (int x = 0; x < tileSide; ++x)
        EXPECT_EQ(planarTilePixel(row.data(), x), pixels[static_cast<std::size_t>(x)]) << "pixel " << x;
}

// Every entry the WonderSwan Color reader takes apart is put back together the same.
TEST(MapEntry, WscEntriesWrittenFromTheirFieldsRoundTrip)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        const auto entry = static_cast<std::uint16_t>(word);
        ASSERT_EQ(writeWscMapEntry(readWscMapEntry(entry)), entry) << std::hex << "entry 0x" << entry;
    }
    EXPECT_EQ(readAffineMapEntry(0xFF), (MapCell{0xFF, false, false, 0}));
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
        // Unsigned, as word is: a uint16_t would be shifted and masked as an int.
        const unsigned output = convertPaletteColour(input);
        ASSERT_EQ(output, convertPaletteColour(static_cast<std::uint16_t>(word | 0x8000))) << "word " << word;
        ASSERT_EQ(output >> 12, 0U) << "word " << word;
        ASSERT_EQ((output >> 8) & 0xF, (word & 0x1F) / 2) << "red of word " << word;
        ASSERT_EQ((output >> 4) & 0xF, ((word >> 5) & 0x1F) / 2) << "green of word " << word;
        ASSERT_EQ(output & 0xF, ((word >> 10) & 0x1F) / 2) << "blue of word " << word;
    }
}

TEST(LittleEndian, EveryWordRoundTripsLowByteFirst)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        std::array<unsigned char, 4> bytes{0xEE, 0xEE, 0xEE, 0xEE};
        writeWord(bytes.data(), 1, static_cast<std::uint16_t>(word));
        ASSERT_EQ(bytes, (std::array<unsigned char, 4>{0xEE, 0xEE, static_cast<unsigned char>(word & 0xFF),
                                                       static_cast<unsigned char>(word >> 8)}))
            << "word " << word;
        ASSERT_EQ(readWord(bytes.data(), 1), word);
    }
}

// Widening keeps each channel's bits on top and takes both ends to 0 and 255, and cutting
// back to the bits the WonderSwan Color keeps gives what the conversion gives.
TEST(ScreenColour, WideningOverEveryChannelValue)
{
    for (unsigned c = 0; c < 32; ++c) {
        const std::uint8_t wide = widenFiveBits(static_cast<std::uint8_t>(c));
        ASSERT_EQ(unsigned{wide} >> 3, c);
        ASSERT_EQ(reduceToWscBits(wide), c >> 1) << "5-bit channel " << c;
    }
    for (unsigned c = 0; c < 16; ++c) {
        const std::uint8_t wide = widenFourBits(static_cast<std::uint8_t>(c));
        ASSERT_EQ(unsigned{wide} >> 4, c);
        ASSERT_EQ(unsigned{wide} & 0x0F, c) << "4-bit channel " << c;
        ASSERT_EQ(reduceToWscBits(wide), c);
    }
    EXPECT_EQ(widenFiveBits(0), 0);
    EXPECT_EQ(widenFiveBits(31), 255);
}

// A colour and its conversion, both widened, agree to the four bits the WonderSwan Color keeps.
TEST(ScreenColour, ConvertedColoursCompareEqual)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        const auto colour = static_cast<std::uint16_t>(word);
        const ColourChannels gba = widenColour(Layout::gba, colour);
        const ColourChannels wsc = widenColour(Layout::wsc, convertPaletteColour(colour));
        ASSERT_EQ(reduceToWscBits(gba.red), reduceToWscBits(wsc.red)) << "colour " << word;
        ASSERT_EQ(reduceToWscBits(gba.green), reduceToWscBits(wsc.green)) << "colour " << word;
        ASSERT_EQ(reduceToWscBits(gba.blue), reduceToWscBits(wsc.blue)) << "colour " << word;
    }
    EXPECT_EQ(widenColour(Layout::gba, 0x7C1F), (ColourChannels{255, 0, 255}));
    EXPECT_EQ(widenColour(Layout::wsc, 0x0A82), (ColourChannels{170, 136, 34}));
}

// Each layout picks its own readers.
TEST(Layout, ReadersFollowTheLayout)
{
    EXPECT_EQ(readMapEntry(Layout::gba, 0xAE05), readGbaMapEntry(0xAE05));
    EXPECT_EQ(readMapEntry(Layout::wsc, 0xAE05), readWscMapEntry(0xAE05));
    const std::uint8_t row[tileRowBytes] = {0x21, 0x43, 0x65, 0x87};
    EXPECT_EQ(readTilePixel(Layout::gba, row, 0), 1);
    EXPECT_EQ(readTilePixel(Layout::wsc, row, 0), 2);
    EXPECT_EQ(readColour(Layout::gba, 0x1234), readGbaColour(0x1234));
    EXPECT_EQ(readColour(Layout::wsc, 0x1234), readWscColour(0x1234));
}

} // namespace

} // namespace tileport
