#pragma once

#include "convert/paletteColour.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// One sprite palette as placed: its 16 colours, 12-bit.
using SpritePalette = std::array<std::uint16_t, coloursPerPalette>;

// The console's sprite tiles and palettes as sprite sheets converted together fill them, one
// sheet after another: the tiles of each follow the one before, and its palettes are numbered
// from palette 8, one equal to a palette placed already taken as that palette.
struct SpriteSpace {
    std::size_t nextTile = 0;
    std::vector<SpritePalette> palettes; // palette 8 on
};

// Where one sheet goes in the space, and the space with it placed.
struct SheetPlacement {
    std::string refusal; // empty when it fits; otherwise what it needs and what is left
    unsigned tileBase = 0;
    std::size_t tileCount = 0;
    // The WonderSwan Color palette of each of the sheet's own palettes, and whether it was new.
    std::vector<unsigned> paletteNumbers;
    std::vector<bool> newPalette;
    SpriteSpace after;
};

// Places a sheet of that many tiles whose own palettes are those bytes (12-bit colours, low byte
// first, as its conversion writes them; a palette the bytes end inside is completed with colour
// 0x000). Pure.
[[nodiscard]] SheetPlacement placeSheet(const SpriteSpace& space, std::size_t tiles,
                                        std::span<const std::uint8_t> palettes);

// The palette file of a sheet placed: the space's palettes 8 through the highest the sheet
// names, so that loading every sheet's file, in any order, leaves the same palettes.
[[nodiscard]] std::vector<std::uint8_t> placedPaletteFile(const SheetPlacement& placement);

} // namespace tileport
