#include "sources/biosCompression.hpp"
#include "tests/support/biosCompressors.hpp"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace tileport {

namespace {

struct Fixture {
    std::string name;
    Bytes bytes;
};

std::vector<Fixture> fixtures()
{
    Bytes mixed;
    for (std::size_t i = 0; i < 5000; ++i)
        mixed.push_back(static_cast<std::uint8_t>((i * 7 + i / 13) % 29));
    Bytes pattern;
    for (std::size_t i = 0; i < 600; ++i)
        pattern.push_back(static_cast<std::uint8_t>("tile\x00\x11"[i % 6]));
    Bytes runs;
    for (std::size_t i = 0; i < 900; ++i)
        runs.push_back(static_cast<std::uint8_t>(i / 150 * 0x23));
    return {{"empty", {}}, {"one byte", {0x5A}}, {"mixed", mixed}, {"pattern", pattern}, {"runs", runs}};
}

using Compressor = Bytes (*)(const Bytes&);

TEST(BiosCompression, DecodesWhatEachFormatEncodes)
{
    const std::vector<std::pair<std::string, Compressor>> compressors{
        {"LZ77", lz77Compressed},
        {"run length", runLengthCompressed},
        {"Huffman 4", [](const Bytes& bytes) { return huffmanCompressed(bytes, 4); }},
        {"Huffman 8", [](const Bytes& bytes) { return huffmanCompressed(bytes, 8); }},
    };
    for (const auto& [format, compress] : compressors)
        for (const Fixture& fixture : fixtures()) {
            SCOPED_TRACE(format + ", " + fixture.name);
            const DecodedStream decoded = decodeBiosStream(compress(fixture.bytes));
            EXPECT_FALSE(decoded.failure) << decoded.failure->reason;
            EXPECT_EQ(decoded.bytes, fixture.bytes);
        }
}

// Streams made by hand from the formats' definitions, with trees of leaves at several depths.
TEST(BiosCompression, DecodesStoredStreams)
{
    const std::vector<std::pair<Bytes, std::string>> cases{
        // a b c literal, then 5 bytes from 3 back, overlapping what it writes.
        {{0x10, 0x08, 0x00, 0x00, 0x10, 'a', 'b', 'c', 0x20, 0x02}, "abcabcab"},
        // 4 x's, then 3 bytes as they are, then padding.
        {{0x30, 0x07, 0x00, 0x00, 0x81, 'x', 0x02, 'a', 'b', 'c', 0x00, 0x00}, "xxxxabc"},
        // A = 0, B = 10, C = 11: 0 10 0 11 0.
        {{0x28, 0x05, 0x00, 0x00, 0x02, 0x80, 'A', 0xC0, 'B', 'C', 0x00, 0x00, 0x00, 0x4C}, "ABACA"},
        // Nibbles 1 = 0, 2 = 10, 3 = 11, low nibble first: 1 2 3 1.
        {{0x24, 0x02, 0x00, 0x00, 0x02, 0x80, 0x01, 0xC0, 0x02, 0x03, 0x00, 0x00, 0x00, 0x58}, "\x21\x13"},
    };
    for (const auto& [stream, expected] : cases) {
        SCOPED_TRACE(expected);
        const DecodedStream decoded = decodeBiosStream(stream);
        EXPECT_FALSE(decoded.failure);
        EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), expected);
    }
}

TEST(BiosCompression, RefusesABrokenStreamWithItsOffset)
{
    const std::vector<std::tuple<Bytes, std::size_t, std::string>> cases{
        {{0x10, 0x08}, 2, "the data ends early"},
        {{0x10, 0x08, 0x00, 0x00, 0x10, 'a', 'b', 'c', 0x20}, 9, "the data ends early"},
        {{0x30, 0x05, 0x00, 0x00, 0x04, 'a', 'b'}, 7, "the data ends early"},
        {{0x28, 0x05, 0x00, 0x00, 0x02, 0x80, 'A', 0xC0, 'B', 'C', 0x00, 0x00}, 12, "the data ends early"},
        {{0x30, 0x02, 0x00, 0x00, 0x81, 'x'}, 4, "the data runs past its declared size of 2 bytes"},
        {{0x10, 0x04, 0x00, 0x00, 0x40, 'a', 0x10, 0x00}, 6, "the data runs past its declared size of 4 bytes"},
        {{0x10, 0x04, 0x00, 0x00, 0x40, 'a', 0x00, 0x01}, 6, "a copy from 2 bytes back reaches before the start"},
        {{0x28, 0x05, 0x00, 0x00, 0x02, 0x80, 'A', 0xC1, 'B', 'C', 0x00, 0x00, 0x00, 0xC0}, 7,
         "a tree node points past the tree"},
        {{0x11, 0x04, 0x00, 0x00, 0x00}, 0, "no compression of type 0x11 (0x10 LZ77, 0x24 or 0x28 Huffman, 0x30 run length)"},
    };
    for (const auto& [stream, offset, reason] : cases) {
        SCOPED_TRACE(reason);
        const DecodedStream decoded = decodeBiosStream(stream);
        ASSERT_TRUE(decoded.failure);
        EXPECT_EQ(decoded.failure->offset, offset);
        EXPECT_EQ(decoded.failure->reason, reason);
    }
}

} // namespace

} // namespace tileport
