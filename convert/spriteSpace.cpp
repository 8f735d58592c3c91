#include "convert/spriteSpace.hpp"

#include "convert/conversionSteps.hpp"
#include "convert/littleEndian.hpp"
#include "convert/spriteSheet.hpp"

#include <algorithm>

namespace tileport {

namespace {

constexpr std::size_t spritePalettes = 16 - firstSpritePalette;

std::string left(std::size_t count)
{
    return count == 0 ? "none is left" : std::to_string(count) + (count == 1 ? " is" : " are") + " left";
}

// Colour 0 of a sprite palette is transparent and never shown: palettes alike in colours 1-15
// show the same sprites.
constexpr bool sameShown(const SpritePalette& a, const SpritePalette& b)
{
    return std::equal(a.begin() + 1, a.end(), b.begin() + 1);
}

std::vector<SpritePalette> palettesOf(std::span<const std::uint8_t> bytes)
{
    std::vector<SpritePalette> out(static_cast<std::size_t>(palettesBegun(bytes.size())), SpritePalette{});
    for (std::size_t i = 0; i < bytes.size() / bytesPerWord; ++i)
        out[i / coloursPerPalette][i % coloursPerPalette] = readWord(bytes.data(), i);
    return out;
}

} // namespace

SheetPlacement placeSheet(const SpriteSpace& space, std::size_t tiles, std::span<const std::uint8_t> palettes)
{
    SheetPlacement placement;
    placement.tileBase = static_cast<unsigned>(space.nextTile);
    placement.tileCount = tiles;
    placement.after = space;
    const std::string start = "with the sprite sheets before it, it needs ";
    if (space.nextTile + tiles > spriteTiles) {
        placement.refusal = start + plural(tiles, "tile") + " from tile " + std::to_string(space.nextTile) +
                            ", past the " + std::to_string(spriteTiles) + " of the sprites: " +
                            left(spriteTiles - space.nextTile);
        return placement;
    }
    placement.after.nextTile += tiles;
    std::vector<SpritePalette>& placed = placement.after.palettes;
    std::size_t added = 0;
    for (const SpritePalette& own : palettesOf(palettes)) {
        const auto known = std::find_if(placed.begin(), placed.end(),
                                        [&](const SpritePalette& each) { return sameShown(each, own); });
        placement.newPalette.push_back(known == placed.end());
        placement.paletteNumbers.push_back(static_cast<unsigned>(firstSpritePalette + (known - placed.begin())));
        if (known == placed.end()) {
            placed.push_back(own);
            ++added;
        }
    }
    if (placed.size() > spritePalettes)
        placement.refusal = start + plural(added, "new palette") + ", past the " + std::to_string(spritePalettes) +
                            " of the sprites (palettes 8-15): " + left(spritePalettes - space.palettes.size());
    return placement;
}

std::vector<std::uint8_t> placedPaletteFile(const SheetPlacement& placement)
{
    const unsigned highest = placement.paletteNumbers.empty()
                                 ? firstSpritePalette - 1
                                 : *std::max_element(placement.paletteNumbers.begin(), placement.paletteNumbers.end());
    std::vector<std::uint8_t> out;
    for (unsigned number = firstSpritePalette; number <= highest; ++number)
        for (const std::uint16_t colour : placement.after.palettes[number - firstSpritePalette])
            appendColour(out, colour);
    return out;
}

} // namespace tileport
