#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tileport {

// What one WonderSwan Color sprite table entry's word says.
struct SpriteWord {
    std::uint16_t tile = 0;   // 0-511
    std::uint8_t palette = 8; // 8-15
    bool outsideWindow = false;
    bool inFront = true; // in front of screen 2, as Game Boy Advance sprites are
    bool flipHorizontal = false;
    bool flipVertical = false;

    friend constexpr bool operator==(const SpriteWord&, const SpriteWord&) = default;
};

// The entry is the word, then Y, then X. The word: tile 0-8, palette less 8 9-11, outside the
// sprite window 12, in front of screen 2 13, h-flip 14, v-flip 15.
inline constexpr std::uint16_t spriteTileBits = 0b0000'0001'1111'1111;
inline constexpr std::uint16_t spritePaletteBits = 0b0000'1110'0000'0000;
inline constexpr std::uint16_t spriteWindowBit = 0b0001'0000'0000'0000;
inline constexpr std::uint16_t spriteFrontBit = 0b0010'0000'0000'0000;
inline constexpr std::uint16_t spriteFlipHorizontalBit = 0b0100'0000'0000'0000;
inline constexpr std::uint16_t spriteFlipVerticalBit = 0b1000'0000'0000'0000;
inline constexpr std::size_t spriteEntryBytes = 4;

constexpr std::uint16_t writeSpriteWord(const SpriteWord& word)
{
    return static_cast<std::uint16_t>((word.tile & spriteTileBits) | (((word.palette - 8u) << 9) & spritePaletteBits) |
                                      (word.outsideWindow ? spriteWindowBit : 0) | (word.inFront ? spriteFrontBit : 0) |
                                      (word.flipHorizontal ? spriteFlipHorizontalBit : 0) |
                                      (word.flipVertical ? spriteFlipVerticalBit : 0));
}

constexpr SpriteWord readSpriteWord(std::uint16_t word)
{
    return {static_cast<std::uint16_t>(word & spriteTileBits),
            static_cast<std::uint8_t>(((word & spritePaletteBits) >> 9) + 8), (word & spriteWindowBit) != 0,
            (word & spriteFrontBit) != 0, (word & spriteFlipHorizontalBit) != 0, (word & spriteFlipVerticalBit) != 0};
}

// The Game Boy Advance's twelve sprite sizes in pixels, by shape (square, wide, tall) and size
// (0-3), as an object's attributes choose them.
struct SpriteSize {
    unsigned width = 0;
    unsigned height = 0;

    friend constexpr bool operator==(const SpriteSize&, const SpriteSize&) = default;
};

enum class SpriteShape { square, wide, tall };

inline constexpr std::array<std::array<SpriteSize, 4>, 3> gbaSpriteSizes{{
    {{{8, 8}, {16, 16}, {32, 32}, {64, 64}}},
    {{{16, 8}, {32, 8}, {32, 16}, {64, 32}}},
    {{{8, 16}, {8, 32}, {16, 32}, {32, 64}}},
}};

constexpr SpriteSize gbaSpriteSize(SpriteShape shape, std::size_t size)
{
    return gbaSpriteSizes[static_cast<std::size_t>(shape)][size];
}

// Whether the console has a sprite of that size.
constexpr bool isGbaSpriteSize(SpriteSize size)
{
    for (const auto& shape : gbaSpriteSizes)
        for (const SpriteSize each : shape)
            if (each == size)
                return true;
    return false;
}

} // namespace tileport
