#pragma once

#include "convert/background.hpp"
#include "convert/spriteEntry.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// Sprites use tiles 0-511 and palettes 8-15.
inline constexpr unsigned spriteTiles = 512;
inline constexpr unsigned firstSpritePalette = 8;
// The most bytes of tiles a sheet may hold: 65536 4-bit tiles, so that a frame's first tile
// fits the frame table's 16-bit field.
inline constexpr std::size_t largestSheetBytes = std::size_t{65536} * 32;

// How a Game Boy Advance sprite sheet is read and its WonderSwan Color files written.
struct SpriteSheetOptions {
    unsigned bits = 4;
    // The frame's size in pixels, its tiles in rows within it, frame after frame; none for a
    // sheet in the whole image's order, converted tile by tile.
    std::optional<SpriteSize> frame;
    // How many frames the sheet holds, where its item header says.
    std::optional<std::size_t> frames;
    TileLayout tiles = TileLayout::packed;
    unsigned tileBase = 0;                     // 0-511
    unsigned paletteBase = firstSpritePalette; // 8-15
    // A 4-bit sheet: how many of the palette file's palettes are written (0 for its first alone);
    // an 8-bit one: the most palettes its colours may take (0 for 16 less the base).
    unsigned palettes = 0;
    // The WonderSwan Color palette (8-15) each of the sheet's own palettes is shown with, in their
    // order, for sheets placed together in one sprite space; empty: from the palette base on.
    std::vector<unsigned> paletteNumbers;
    // Each frame's tiles a run of their own, named from the tile base, for a program that
    // copies one frame's tiles there at a time.
    bool frameByFrame = false;
    bool inFront = true;
    // An 8-bit sheet: pieces of more than 15 colours, and pieces needing more palettes than
    // allowed, have their colours merged as a background's are.
    bool reduceColours = false;
};

// What one frame takes of the console's sprites.
struct FramePieces {
    std::size_t pieces = 0;
    std::size_t mostOnOneLine = 0;
};

// The three files of the converted sheet, or the reason there are none.
struct ConvertedSpriteSheet {
    std::string error; // empty when converted
    std::vector<std::uint8_t> tiles;
    std::vector<std::uint8_t> palettes;
    std::vector<std::uint8_t> table; // the frame table, or the tile table of a whole-image sheet
    std::vector<FramePieces> frames; // none for a whole-image sheet
    std::size_t tileCount = 0;
    std::size_t paletteCount = 0;
    ColourChange colourChange; // what reduceColours changed, counted in the sheet's pieces

    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Converts a Game Boy Advance sprite sheet (tiles and palette) to WonderSwan Color sprite tiles,
// its own palettes (named from the palette base on, or as paletteNumbers says) and the table of its frames (see docs/formats.md). Pure: no
// file is touched; only std::bad_alloc is thrown.
[[nodiscard]] ConvertedSpriteSheet convertSpriteSheet(const BackgroundFile& tiles, const BackgroundFile& palettes,
                                                      const SpriteSheetOptions& options);

// The table's header: kinds and their fields.
enum class SpriteTableKind : std::uint16_t { frames = 0, frameRuns = 1, tiles = 2 };
inline constexpr std::size_t spriteTableHeaderBytes = 8;
inline constexpr std::size_t frameRecordHeaderBytes = 6;
// A whole-image sheet's entry for a tile that is all colour 0: no real entry has bit 12 set.
inline constexpr std::uint16_t blankTileWord = 0xFFFF;

struct SpritePiece {
    SpriteWord word;
    std::uint8_t y = 0;
    std::uint8_t x = 0;

    friend bool operator==(const SpritePiece&, const SpritePiece&) = default;
};

struct SpriteFrame {
    std::uint16_t firstTile = 0;
    std::uint16_t tileCount = 0;
    std::uint8_t mostOnOneLine = 0;
    std::vector<SpritePiece> pieces;
};

// A frame table or tile table as read back.
struct SpriteTable {
    SpriteTableKind kind = SpriteTableKind::frames;
    SpriteSize frame;
    std::uint16_t slotTiles = 0;
    std::vector<SpriteFrame> frames;    // frames and frameRuns
    std::vector<std::uint16_t> words;   // tiles: one a Game Boy Advance tile number
};

struct ReadSpriteTable {
    std::string error; // empty when read: the byte where the table breaks, and why
    SpriteTable table;
};

// Reads a table tileconv wrote, every count and offset checked against the bytes.
[[nodiscard]] ReadSpriteTable readSpriteTable(std::span<const std::uint8_t> bytes);

// The piece as drawn when the whole frame is mirrored: its place from the other side, its flip
// turned over.
[[nodiscard]] constexpr SpritePiece mirroredPiece(SpritePiece piece, SpriteSize frame, bool horizontal, bool vertical)
{
    if (horizontal) {
        piece.x = static_cast<std::uint8_t>(frame.width - 8 - piece.x);
        piece.word.flipHorizontal = !piece.word.flipHorizontal;
    }
    if (vertical) {
        piece.y = static_cast<std::uint8_t>(frame.height - 8 - piece.y);
        piece.word.flipVertical = !piece.word.flipVertical;
    }
    return piece;
}

} // namespace tileport
