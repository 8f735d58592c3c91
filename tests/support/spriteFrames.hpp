#pragma once

// Game Boy Advance sprite sheets made by the tests: frames of pieces that are blank, numbered or
// mirrors of one another, and the sheet's tiles and palette as the GBA holds them.
#include "tests/support/scratchFolder.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tileport {

struct Size {
    unsigned width;
    unsigned height;
};

inline constexpr std::array<Size, 12> allSizes{{{8, 8}, {16, 16}, {32, 32}, {64, 64}, {16, 8}, {32, 8}, {32, 16}, {64, 32},
                                         {8, 16}, {8, 32}, {16, 32}, {32, 64}}};

using Piece = std::array<std::array<std::uint8_t, 8>, 8>;

// A frame's pixels, colour indices row by row.
struct Frame {
    Size size;
    std::vector<std::uint8_t> pixels;

    [[nodiscard]] Piece piece(unsigned column, unsigned row) const
    {
        Piece out{};
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x)
                out[y][x] = pixels[(row * 8 + y) * size.width + column * 8 + x];
        return out;
    }
    void place(unsigned column, unsigned row, const Piece& piece)
    {
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x)
                pixels[(row * 8 + y) * size.width + column * 8 + x] = piece[y][x];
    }
};

inline Piece flippedPiece(const Piece& piece, bool horizontal, bool vertical)
{
    Piece out{};
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            out[y][x] = piece[vertical ? 7 - y : y][horizontal ? 7 - x : x];
    return out;
}

inline bool isBlank(const Piece& piece)
{
    for (const auto& row : piece)
        for (const std::uint8_t index : row)
            if (index != 0)
                return false;
    return true;
}

// A piece unlike any of its own mirrors: index 1 marks its top-left corner; n is written in row 2.
inline Piece numberedPiece(unsigned n, std::uint8_t colours)
{
    Piece piece{};
    piece[0][0] = 1;
    for (unsigned bit = 0; bit < 16; ++bit)
        if ((n >> bit) & 1)
            piece[2 + bit / 8][bit % 8] = static_cast<std::uint8_t>(1 + (n + bit) % colours);
    return piece;
}

// The sheet's tiles in frame order, each frame's in rows, as the GBA's 1-D mapping reads them.
inline Bytes sheetTiles(const std::vector<Frame>& frames, unsigned bits)
{
    Bytes out;
    for (const Frame& frame : frames)
        for (unsigned row = 0; row < frame.size.height / 8; ++row)
            for (unsigned column = 0; column < frame.size.width / 8; ++column) {
                const Piece piece = frame.piece(column, row);
                for (const auto& line : piece)
                    for (unsigned x = 0; x < 8; x += bits == 8 ? 1 : 2)
                        out.push_back(bits == 8 ? line[x] : static_cast<std::uint8_t>(line[x] | line[x + 1] << 4));
            }
    return out;
}

// A 5-bit-a-channel colour whose 12-bit cut is distinct for every n below 4096.
inline std::uint16_t gbaColour(unsigned n)
{
    return static_cast<std::uint16_t>((n & 0xF) << 1 | ((n >> 4) & 0xF) << 6 | ((n >> 8) & 0xF) << 11);
}

inline Bytes distinctPalette(unsigned colours)
{
    Bytes palette;
    for (unsigned i = 0; i < colours; ++i) {
        const std::uint16_t colour = gbaColour(i + 7);
        palette.push_back(static_cast<std::uint8_t>(colour & 0xFF));
        palette.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    return palette;
}

// Frames whose pieces are blank, numbered, or mirrors of an earlier one, by a fixed pattern.
inline std::vector<Frame> patternedFrames(Size size, unsigned count, std::uint8_t colours, unsigned seed = 0)
{
    std::vector<Frame> frames;
    unsigned n = seed;
    for (unsigned f = 0; f < count; ++f) {
        Frame frame{size, std::vector<std::uint8_t>(size.width * size.height, 0)};
        Piece last = numberedPiece(n++, colours);
        for (unsigned row = 0; row < size.height / 8; ++row)
            for (unsigned column = 0; column < size.width / 8; ++column) {
                const unsigned kind = (f * 7 + row * 3 + column * 5 + seed) % 5;
                if (kind == 0)
                    continue;
                if (kind == 4)
                    last = numberedPiece(n++, colours);
                frame.place(column, row, kind == 4 ? last : flippedPiece(last, kind != 2, kind != 1));
            }
        frames.push_back(frame);
    }
    return frames;
}

inline std::string sizeText(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A sprite item header of frames of 16 x 16 pixels.
inline std::string itemHeader(const std::string& name, unsigned frames)
{
    return "#include \"bn_sprite_item.h\"\n\nnamespace bn::sprite_items\n{\n    constexpr inline sprite_item " + name +
           "(sprite_shape_size(sprite_shape::SQUARE, sprite_size::NORMAL),\n            sprite_tiles_item(span<const "
           "tile>(" + name + "_bn_gfxTiles, 8), bpp_mode::BPP_4, compression_type::NONE, " + std::to_string(frames) +
           "),\n            sprite_palette_item(span<const color>(" + name + "_bn_gfxPal, 16), bpp_mode::BPP_4, "
           "compression_type::NONE));\n}\n";
}

} // namespace tileport
