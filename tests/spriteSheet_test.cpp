// tileconv --sprite: Game Boy Advance sprite sheets to WonderSwan Color sprite tiles, palettes and
// frame tables. Each frame is checked by what every pixel shows, the GBA frame composed from the
// sheet and the WonderSwan Color one drawn from the files written, their entries read here from
// the sprite table's bit layout.

#include "convert/paletteColour.hpp"
#include "convert/spriteSheet.hpp"
#include "convert/tilePixels.hpp"
#include "tests/support/arraySources.hpp"
#include "tests/support/biosCompressors.hpp"
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace tileport {

namespace {

// Real colours are 12-bit and so run from 0 to 0xFFF; -1 lies outside them, which keeps a pixel
// showing nothing distinct from one showing black.
constexpr int transparent = -1;

// Reads a 16-bit word low byte first: bytes 0x05, 0x42 give 0x4205. Both reads go through at(), so
// a file that ends too early throws and fails the test instead of yielding a stray value.
std::uint16_t wordAt(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// What each pixel of the GBA frame shows: index 0 nothing, else its colour cut to 12 bits.
std::vector<int> shownByGba(const Frame& frame, const Bytes& palette)
{
    std::vector<int> shown;
    // Index 0 is tested before the palette is read, so whatever colour entry 0 holds never counts
    // as shown. Colours are two bytes each, hence index * 2.
    for (const std::uint8_t index : frame.pixels)
        shown.push_back(index == 0 ? transparent : convertPaletteColour(wordAt(palette, index * 2u)));
    return shown;
}

// The three files of one converted sheet, with the bases and tile format it was converted with.
// The files carry no note of these three, so they must match the options given to tileconv; the
// defaults fit a run without --tile-base, --palette-base or --tiles.
struct WscSheet {
    Bytes tiles;
    Bytes palettes;
    Bytes table;
    unsigned tileBase = 0;
    unsigned paletteBase = 8;
    bool planar = false;
};

// The entry's word: tile 0-8, palette less 8 9-11, in front of screen 2 13, h-flip 14, v-flip 15.
struct Entry {
    // Counted as the console counts it, tile base included; shownByWsc subtracts the base to find
    // the tile in the file.
    unsigned tile;
    unsigned palette;
    bool front;
    bool flipHorizontal;
    bool flipVertical;
};

Entry entryOf(std::uint16_t word)
{
    // For example 0x4205 is tile 5, palette 8 + 1 = 9, behind screen 2 since bit 13 is clear, and
    // flipped horizontally by bit 14.
    return {word & 0x1FFu, 8 + ((word >> 9) & 7u), ((word >> 13) & 1) != 0, ((word >> 14) & 1) != 0,
            ((word >> 15) & 1) != 0};
}

// Draws an 8 x 8 piece of the WonderSwan Color tiles into pixels of a picture width wide.
void drawPiece(std::vector<int>& pixels, unsigned width, unsigned left, unsigned top, const Entry& entry,
               std::size_t tileInFile, const WscSheet& wsc)
{
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            // A flipped piece is drawn by reading its tile from the far end: screen column 0 takes
            // tile column 7. The destination stays put, so position and flip do not affect each
            // other.
            const unsigned sx = entry.flipHorizontal ? 7 - x : x;
            const unsigned sy = entry.flipVertical ? 7 - y : y;
            // Both formats take 32 bytes a tile and 4 bytes a row, so the row is found the same
            // way and only the reading of a pixel within it differs.
            const std::uint8_t* row = &wsc.tiles.at(tileInFile * 32 + sy * 4);
            const unsigned index = wsc.planar ? planarTilePixel(row, static_cast<int>(sx))
                                              : wscTilePixel(row, static_cast<int>(sx));
            int& pixel = pixels.at((top + y) * width + left + x);
            // Checked for each of the 64 pixels, before the index is looked at, so even a blank
            // pixel laid over one already coloured fails. Pieces of a frame must therefore not
            // overlap.
            EXPECT_EQ(pixel, transparent) << "two pieces drawn at x " << left + x << ", y " << top + y;
            if (index != 0)
                pixel = wordAt(wsc.palettes, ((entry.palette - wsc.paletteBase) * 16 + index) * 2);
        }
}

// The frame as the console draws its entries at the frame's top-left corner.
std::vector<int> shownByWsc(const WscSheet& wsc, std::size_t frame, std::size_t* pieces = nullptr)
{
    const unsigned width = wsc.table.at(2);
    const unsigned height = wsc.table.at(3);
    // Kind 1 is the table written by --frame-by-frame. Its entries name tiles within the frame's
    // own run, so the record's first tile must be added to reach the right place in the file; with
    // kind 0 the entries already count through the whole file.
    const unsigned kind = wordAt(wsc.table, 4);
    const std::size_t record = wordAt(wsc.table, 8 + 2 * frame);
    const std::size_t firstTile = wordAt(wsc.table, record);
    const std::size_t count = wsc.table.at(record + 4);
    if (pieces)
        *pieces = count;
    std::vector<int> shown(width * height, transparent);
    for (std::size_t p = 0; p < count; ++p) {
        // The record takes 6 bytes before its entries: first tile, tile count, then a byte each
        // for the pieces and the most on one line.
        const std::size_t at = record + 6 + 4 * p;
        const Entry entry = entryOf(wordAt(wsc.table, at));
        // Holds for sheets converted without --behind only, so a sheet made with that option
        // cannot be drawn through here.
        EXPECT_TRUE(entry.front);
        EXPECT_GE(entry.tile, wsc.tileBase);
        EXPECT_GE(entry.palette, wsc.paletteBase);
        // The vertical position comes first in an entry, at byte 2, and the horizontal one at byte
        // 3.
        const unsigned y = wsc.table.at(at + 2);
        const unsigned x = wsc.table.at(at + 3);
        drawPiece(shown, width, x, y, entry, entry.tile - wsc.tileBase + (kind == 1 ? firstTile : 0), wsc);
    }
    return shown;
}

// The number of entries a frame should have, one for each 8 x 8 piece with something in it.
// Mirrored or repeated pieces still count here, since merging saves tiles but not sprites.
std::size_t nonBlankPieces(const Frame& frame)
{
    std::size_t count = 0;
    for (unsigned row = 0; row < frame.size.height / 8; ++row)
        for (unsigned column = 0; column < frame.size.width / 8; ++column)
            count += isBlank(frame.piece(column, row)) ? 0 : 1;
    return count;
}

// Pieces distinct up to their mirrors: each counted by the least of its four flips.
std::size_t distinctPieces(const std::vector<Frame>& frames)
{
    std::set<Piece> seen;
    for (const Frame& frame : frames)
        for (unsigned row = 0; row < frame.size.height / 8; ++row)
            for (unsigned column = 0; column < frame.size.width / 8; ++column) {
                const Piece piece = frame.piece(column, row);
                if (isBlank(piece))
                    continue;
                // The four flips of a piece are the same set whichever of them one starts from, so
                // their least is the same for all and the set keeps one. This gives the tile count
                // expected of the converter without using its own merging.
                seen.insert(std::min({piece, flippedPiece(piece, true, false), flippedPiece(piece, false, true),
                                      flippedPiece(piece, true, true)}));
            }
    return seen.size();
}

// Each test writes a GBA group into the temporary folder, runs the tools there through ToolTest,
// and reads back the files they leave.
class SpriteSheet : public ToolTest {
protected:
    void writeSheet(const std::string& name, const std::vector<Frame>& frames, unsigned bits, const Bytes& palette) const
    {
        folder.write(name + ".raw", sheetTiles(frames, bits));
        folder.write(name + ".pal", palette);
    }

    // Fills in the files alone and leaves the bases and format at their defaults. A caller that
    // passed other options must set those fields before drawing.
    [[nodiscard]] WscSheet readSheet(const std::string& name) const
    {
        return {folder.read(name + ".raw"), folder.read(name + ".pal"), folder.read(name + ".spr")};
    }

    // Converts gba into wsc and expects every frame to show what the sheet's does; returns the files.
    WscSheet convertsShowingTheSame(const std::vector<Frame>& frames, const Bytes& palette,
                                    const std::vector<std::string>& options, unsigned tileBase = 0,
                                    unsigned paletteBase = 8, bool planar = false) const
    {
        std::vector<std::string> arguments = options;
        // The two group names go after the options: gba is what writeSheet left and wsc is where
        // the result goes.
        arguments.insert(arguments.end(), {"gba", "wsc"});
        const RunResult result = conv(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        // A failed run leaves no files to read, so an empty sheet is returned after the failure
        // has been recorded.
        if (result.exitStatus != 0)
            return {};
        WscSheet wsc = readSheet("wsc");
        // These must be set before the frames are drawn, as shownByWsc takes both bases away from
        // the entries and drawPiece picks the pixel reader by planar.
        wsc.tileBase = tileBase;
        wsc.paletteBase = paletteBase;
        wsc.planar = planar;
        EXPECT_EQ(wordAt(wsc.table, 0), frames.size());
        EXPECT_EQ(wsc.table.at(2), frames.front().size.width);
        EXPECT_EQ(wsc.table.at(3), frames.front().size.height);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            std::size_t pieces = 0;
            EXPECT_EQ(shownByWsc(wsc, f, &pieces), shownByGba(frames[f], palette));
            // Comparing pixels cannot catch an entry for a blank piece, because it would draw
            // nothing. The count does.
            EXPECT_EQ(pieces, nonBlankPieces(frames[f]));
        }
        return wsc;
    }
};

// Every GBA sprite size, 4-bit, with blank and mirrored pieces: the same pixels, the blank pieces
// left out and each piece that is another's mirror drawn from that one's tile.
TEST_F(SpriteSheet, EverySizeShowsTheSameFramesFromMergedTiles)
{
    for (const Size size : allSizes) {
        SCOPED_TRACE(sizeText(size));
        const std::vector<Frame> frames = patternedFrames(size, 3, 15);
        writeSheet("gba", frames, 4, distinctPalette(16));
        const WscSheet wsc = convertsShowingTheSame(frames, distinctPalette(16), {"--sprite", sizeText(size)});
        // 32 bytes a tile, and no tile more than the distinct pieces, so a mirror stored a second
        // time would show here.
        EXPECT_EQ(wsc.tiles.size(), distinctPieces(frames) * 32);
        EXPECT_EQ(wordAt(wsc.table, 4), 0);
        // With the whole sheet merged, this word is the total of its tiles; frame by frame it is
        // the largest run instead, as the test of the 512-tile limit checks.
        EXPECT_EQ(wordAt(wsc.table, 6), distinctPieces(frames));
        EXPECT_EQ(wsc.palettes.size(), 32u);
    }
}

// Three 8-bit pieces of 15 colours each need three palettes, two are allowed: with
// --reduce-colours the piece of fewest pixels (B, 45) takes the colours of the one it lies 1 from
// in blue (A), C keeps its own, and tileconv and tileview --compare give the same figures.
TEST_F(SpriteSheet, ReduceColoursFitsEightBitPiecesToThePalettesAllowed)
{
    Bytes palette(512, 0);
    const auto setColour = [&](std::size_t index, unsigned red, unsigned green, unsigned blue) {
        // Each channel is given in 4 bits and moved to the top of its 5-bit GBA field, the lowest
        // bit left 0. Cutting the colour to 12 bits then gives the same channels back, so
        // distances can be worked out from the numbers passed in.
        const unsigned colour = red << 1 | green << 6 | blue << 11;
        palette[2 * index] = static_cast<std::uint8_t>(colour & 0xFF);
        palette[2 * index + 1] = static_cast<std::uint8_t>(colour >> 8);
    };
    std::vector<Frame> frames(3, Frame{{8, 8}, std::vector<std::uint8_t>(64, 0)});
    // Red and green move in steps of 3 (red 1, 4, 7, 10, 13; green 1, 4, 7), and blue alone tells
    // the three pieces apart. The nearest colour to one of B's is thus A's of the same i, 1 away,
    // while C's lies 11 from it.
    for (unsigned i = 0, at = 0; i < 15; ++i) {
        setColour(1 + i, 3 * (i % 5) + 1, 3 * (i / 5) + 1, 0);
        setColour(17 + i, 3 * (i % 5) + 1, 3 * (i / 5) + 1, 1);
        setColour(33 + i, 3 * (i % 5) + 1, 3 * (i / 5) + 1, 12);
        // Fourteen colours of 4 pixels and one of 8 make 64, so A and C fill their tiles exactly
        // and at stops at 64.
        for (unsigned n = 0; n < (i == 14 ? 8u : 4u); ++n, ++at) {
            frames[0].pixels[at] = static_cast<std::uint8_t>(1 + i);
            frames[2].pixels[at] = static_cast<std::uint8_t>(33 + i);
        }
        // B gets 3 pixels a colour, 45 in all, which makes it the cheapest piece to change and
        // gives the figure expected below.
        for (unsigned n = 0; n < 3; ++n)
            frames[1].pixels[3 * i + n] = static_cast<std::uint8_t>(17 + i);
    }
    writeSheet("gba", frames, 8, palette);
    const std::vector<std::string> options{"--sprite", "8x8", "--bits", "8", "--palettes", "2"};

    // The same sheet is first tried without --reduce-colours: the tool must refuse it rather than
    // change colours unasked.
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"gba", "wsc"});
    const RunResult refused = conv(arguments);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.errors.find("need 3 palettes by the best packing found, more than the 2"), std::string::npos)
        << refused.errors;
    // Two places before the end, so that the option stands ahead of the two group names.
    arguments.insert(arguments.end() - 2, "--reduce-colours");
    const RunResult converted = conv(arguments);
    ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
    const std::string figures = "45 pixels of 1 tile changed colour, by at most 1.00 in 12-bit colour\n";
    EXPECT_NE(converted.output.find("\ntileconv: " + figures), std::string::npos) << converted.output;
    WscSheet wsc = readSheet("wsc");
    EXPECT_EQ(wsc.palettes.size(), 2u * 32);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        std::vector<int> shown = shownByGba(frames[f], palette);
        // B's expected picture is the original with each of its colours swapped for A's of the
        // same i. The replacements cannot chain, since A's colours have blue 0 and those still to
        // be replaced have blue 1.
        if (f == 1)
            for (unsigned i = 0; i < 15; ++i)
                std::replace(shown.begin(), shown.end(), convertPaletteColour(wordAt(palette, 2 * (17 + i))),
                             convertPaletteColour(wordAt(palette, 2 * (1 + i))));
        EXPECT_EQ(shownByWsc(wsc, f), shown) << "frame " << f;
    }

    std::vector<std::string> compare{"--compare", "--sprite", "8x8", "--bits", "8", "gba", "wsc"};
    // Without --reduce-colours the changed pixels count as differences and the status is 1; with
    // it the same pixels are reported as figures and the status is 0.
    EXPECT_EQ(view(compare).exitStatus, 1);
    compare.insert(compare.begin() + 1, "--reduce-colours");
    const RunResult asked = view(compare);
    EXPECT_EQ(asked.output, "tileview: wsc: " + figures);
    EXPECT_EQ(asked.errors, "");
    EXPECT_EQ(asked.exitStatus, 0);
}

// 8-bit frames of more colours than one palette holds take several, packed from the pieces'.
TEST_F(SpriteSheet, EightBitFramesArePackedIntoSpritePalettes)
{
    for (const Size size : {Size{16, 16}, Size{64, 64}, Size{32, 8}}) {
        SCOPED_TRACE(sizeText(size));
        std::vector<Frame> frames = patternedFrames(size, 2, 12);
        // Each frame's pieces in colours of their own, 12 from 1 + 12 f, all of them in its first.
        Piece allTwelve{};
        // Indices 1 to 12 lie in the top two rows, 8 and then 4 pixels. Placed in each frame, this
        // piece makes one palette hold all twelve of the frame's colours together.
        for (unsigned i = 0; i < 12; ++i)
            allTwelve[i / 8][i % 8] = static_cast<std::uint8_t>(1 + i);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            frames[f].place(0, 0, allTwelve);
            // Index 0 is passed over so that transparent pixels stay transparent. Frame 0 keeps
            // 1-12 and frame 1 moves to 13-24.
            for (std::uint8_t& index : frames[f].pixels)
                if (index != 0)
                    index = static_cast<std::uint8_t>(index + 12 * f);
        }
        writeSheet("gba", frames, 8, distinctPalette(256));
        const WscSheet wsc =
            convertsShowingTheSame(frames, distinctPalette(256), {"--sprite", sizeText(size), "--bits", "8"});
        // Two sets of 12 separate colours make 24, more than the 15 of one palette, while each
        // frame's set fits in one. Two is therefore the exact number and not just a limit.
        EXPECT_EQ(wsc.palettes.size(), 2u * 32);
    }
}

// Places the tiles so that the last lands on 511 and the only palette on 15, the highest of each,
// and then checks that a tile base one higher is refused. The planar format is drawn on the way.
TEST_F(SpriteSheet, PlanarTilesAtBasesAtTheirEdges)
{
    const std::vector<Frame> frames = patternedFrames({32, 32}, 2, 15, 3);
    writeSheet("gba", frames, 4, distinctPalette(16));
    const std::size_t tiles = distinctPieces(frames);
    const std::string base = std::to_string(512 - tiles);
    convertsShowingTheSame(frames, distinctPalette(16),
                           {"--sprite", "32x32", "--tiles", "planar", "--tile-base", base, "--palette-base", "15"},
                           static_cast<unsigned>(512 - tiles), 15, true);
    // One base further leaves room for one tile less than the sheet needs. Only its last merged
    // tile fails to fit, and the message names frame 1 as the one that brings it.
    const RunResult past = conv({"--sprite", "32x32", "--tile-base", std::to_string(513 - tiles), "gba", "wsc"});
    EXPECT_EQ(past.errors, "tileconv: the sheet needs " + std::to_string(tiles) + " tiles once merged, but from tile base " +
                               std::to_string(513 - tiles) + " only " + std::to_string(tiles - 1) +
                               " fit (frame 1 is the first past them); --frame-by-frame gives each frame a run of "
                               "tiles of its own\n");
    EXPECT_EQ(past.exitStatus, 1);
}

// The table byte for byte: a 16 x 8 frame of a piece and its mirror, one tile.
TEST_F(SpriteSheet, FrameTableBytes)
{
    Frame frame{{16, 8}, std::vector<std::uint8_t>(16 * 8, 0)};
    Piece piece{};
    // One pixel in the left half of a byte and one in the right, in the first and last rows, so
    // that a wrong nibble or row order changes the tile's bytes.
    piece[0][0] = 1;
    piece[7][1] = 2;
    frame.place(0, 0, piece);
    frame.place(1, 0, flippedPiece(piece, true, false));
    writeSheet("gba", {frame}, 4, distinctPalette(16));
    const RunResult result = conv({"--sprite", "16x8", "gba", "wsc"});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.output, "frame 0: 2 pieces, 2 on one line\n"
                             "wsc.raw: 1 tile, tile 0; wsc.pal: 1 palette from palette 8\n"
                             "the most in one frame: 2 sprites of the 128, 2 on one line of the 32\n");
    Bytes tile(32, 0);
    // Two pixels share a byte, the left one in the high half: column 0 of row 0 gives 0x10 in byte
    // 0, and column 1 of row 7 gives 0x02 in byte 28.
    tile[0] = 0x10;
    tile[7 * 4] = 0x02;
    EXPECT_EQ(folder.read("wsc.raw"), tile);
    // The offset is 10: the 8-byte header and one 2-byte offset. The entries are 0x2000, in front
    // with palette 8 and tile 0, and 0x6000, the same tile flipped horizontally at x 8. The
    // record's tile count stays 0, as the tiles are not in runs by frame.
    EXPECT_EQ(folder.read("wsc.spr"), (Bytes{1, 0, 16, 8, 0, 0, 1, 0, 10, 0,              // header, offset
                                             0, 0, 0, 0, 2, 2,                           // record
                                             0x00, 0x20, 0, 0, 0x00, 0x60, 0, 8}));      // entries
    const RunResult moved = conv({"--sprite", "16x8", "--tile-base", "5", "--palette-base", "9", "--behind", "gba", "wsc"});
    EXPECT_EQ(moved.exitStatus, 0) << moved.errors;
    const Bytes table = folder.read("wsc.spr");
    // The entries begin at byte 16, after the 10 bytes of header and offset and the 6 of the
    // record. 0x0205 is tile 5 with palette 9, and --behind clears bit 13; the mirror adds bit 14
    // to make 0x4205.
    EXPECT_EQ(Bytes(table.begin() + 16, table.end()), (Bytes{0x05, 0x02, 0, 0, 0x05, 0x42, 0, 8}));
}

// Without a frame size, tile by tile: an entry for every GBA tile number, blank tiles marked.
TEST_F(SpriteSheet, WholeImageSheetIsATableOfTileNumbers)
{
    Piece a{};
    a[1][2] = 3;
    Piece b{};
    b[6][6] = 4;
    const Frame image{{8, 32}, {}};
    Frame tiles = image;
    tiles.pixels.assign(8 * 32, 0);
    // Row 1 is left blank, row 2 is the first tile upside down and row 3 a new one, so the table
    // needs a marked entry, a vertical flip and a second tile.
    tiles.place(0, 0, a);
    tiles.place(0, 2, flippedPiece(a, false, true));
    tiles.place(0, 3, b);
    for (const unsigned bits : {4u, 8u}) {
        SCOPED_TRACE(bits);
        writeSheet("gba", {tiles}, bits, distinctPalette(16));
        const RunResult result = conv({"--sprite", "2d", "--bits", std::to_string(bits), "gba", "wsc"});
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.output, "wsc.raw: 2 tiles, tiles 0-1; wsc.pal: 1 palette from palette 8\n");
        // Kind 2 has no frame size, so bytes 2 and 3 are 0, and the entries are bare words without
        // positions. 0xFFFF marks the blank tile and 0xA000 is tile 0 in front, flipped
        // vertically.
        const Bytes expected4{4, 0, 0, 0, 2, 0, 2, 0, 0x00, 0x20, 0xFF, 0xFF, 0x00, 0xA0, 0x01, 0x20};
        // The GBA numbers tiles in steps of 32 bytes, so an 8-bit tile takes two numbers. The
        // table has 8 entries for the same 4 tiles, and each odd one, which starts no tile, is
        // marked like a blank.
        const Bytes expected8{8,    0,    0,    0,    2,    0,    2,    0,    0x00, 0x20, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xA0, 0xFF, 0xFF, 0x01, 0x20, 0xFF, 0xFF};
        EXPECT_EQ(folder.read("wsc.spr"), bits == 4 ? expected4 : expected8);
        // 8-bit indices become slots of the one palette packed from both tiles' colours.
        Bytes wscTiles(64, 0);
        // The pixel at row 1, column 2 is the left one of byte 1 in its row; the one at row 6,
        // column 6 is the left one of byte 3. In 8-bit the indices 3 and 4 become slots 1 and 2.
        wscTiles[1 * 4 + 1] = bits == 4 ? 0x30 : 0x10;
        wscTiles[32 + 6 * 4 + 3] = bits == 4 ? 0x40 : 0x20;
        EXPECT_EQ(folder.read("wsc.raw"), wscTiles);
    }
}

// Past the 512 sprite tiles a sheet is refused; frame by frame, each frame's tiles are a run of
// their own, named from the tile base.
TEST_F(SpriteSheet, SheetLargerThanTheSpriteTilesGoesFrameByFrame)
{
    std::vector<Frame> frames;
    // Counts on through all the frames, so that no two of the 576 pieces are alike and nothing
    // merges by chance.
    unsigned n = 0;
    for (unsigned f = 0; f < 9; ++f) {
        Frame frame{{64, 64}, std::vector<std::uint8_t>(64 * 64, 0)};
        for (unsigned row = 0; row < 8; ++row)
            for (unsigned column = 0; column < 8; ++column)
                frame.place(column, row, numberedPiece(n++, 15));
        frames.push_back(frame);
    }
    // A piece of the last frame repeated: merged within its run.
    frames[8].place(7, 7, flippedPiece(frames[8].piece(0, 0), true, true));
    writeSheet("gba", frames, 4, distinctPalette(16));
    const RunResult refused = conv({"--sprite", "64x64", "gba", "wsc"});
    // Frames 0-7 fill the 512 tiles exactly, so frame 8 is the first with a tile past them.
    EXPECT_EQ(refused.errors, "tileconv: the sheet needs 575 tiles once merged, but from tile base 0 only 512 fit "
                              "(frame 8 is the first past them); --frame-by-frame gives each frame a run of tiles of "
                              "its own\n");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"gba.pal", "gba.raw"}));

    // 448 is 512 - 64, the highest base at which a full frame of 64 tiles still fits. Every run is
    // named from that same base, so each entry's tile stays within 448-511.
    const WscSheet wsc = convertsShowingTheSame(frames, distinctPalette(16),
                                                {"--sprite", "64x64", "--frame-by-frame", "--tile-base", "448"}, 448);
    EXPECT_EQ(wordAt(wsc.table, 4), 1);
    // The largest run, which is the room a program must set aside for whichever frame is shown.
    EXPECT_EQ(wordAt(wsc.table, 6), 64);
    for (std::size_t f = 0; f < 9; ++f) {
        const std::size_t record = wordAt(wsc.table, 8 + 2 * f);
        // The runs follow one another in the tile file, 64 tiles apart. Frame 8 starts at 512 and
        // has 63, its repeated piece using the tile of its first.
        EXPECT_EQ(wordAt(wsc.table, record), 64 * f);
        EXPECT_EQ(wordAt(wsc.table, record + 2), f == 8 ? 63 : 64);
    }
    EXPECT_EQ(wsc.tiles.size(), 575u * 32);

    const RunResult noRoom = conv({"--sprite", "64x64", "--frame-by-frame", "--tile-base", "449", "gba", "wsc"});
    EXPECT_EQ(noRoom.errors, "tileconv: frame 0 needs more than 63 tiles: from tile base 449 only 63 fit\n");
    EXPECT_EQ(noRoom.exitStatus, 1);
}

// The frame's size and depth from the item header beside the source, its arrays in assembler or C.
TEST_F(SpriteSheet, ItemHeaderBesideTheSourceGivesTheFrameSize)
{
    const std::vector<Frame> frames = patternedFrames({32, 16}, 2, 15, 1);
    const auto header = [](const std::string& shape, unsigned frameCount, const std::string& compression,
                           const std::string& size = "BIG") {
        return "#ifndef BN_SPRITE_ITEMS_HERO_H\n#define BN_SPRITE_ITEMS_HERO_H\n\n#include \"bn_sprite_item.h\"\n\n"
               "namespace bn::sprite_items\n{\n    constexpr inline sprite_item hero(sprite_shape_size(sprite_shape::" +
               shape + ", sprite_size::" + size + "),\n            sprite_tiles_item(span<const tile>(hero_bn_gfxTiles, 16), "
               "bpp_mode::BPP_4, compression_type::" + compression + ", " + std::to_string(frameCount) +
               "),\n            sprite_palette_item(span<const color>(hero_bn_gfxPal, 16), bpp_mode::BPP_4, "
               "compression_type::NONE));\n}\n\n#endif\n";
    };
    const Bytes tiles = sheetTiles(frames, 4);
    const Bytes palette = distinctPalette(16);
    const std::vector<SourceArray> arrays{{"hero_bn_gfxTiles", tiles, 4}, {"hero_bn_gfxPal", palette, 2}};
    folder.write("hero_bn_gfx.s", textBytes(arraySource(SourceSyntax::assembler, "hero_bn_gfx", {}, arrays)));
    folder.write("hero_bn_gfx.c", textBytes(arraySource(SourceSyntax::c, "hero_bn_gfx", {}, arrays)));
    // WIDE and BIG together mean 32 x 16, which is 8 tiles a frame and 16 for the two frames.
    folder.write("bn_sprite_items_hero.h", textBytes(header("WIDE", 2, "NONE")));
    for (const char* source : {"hero_bn_gfx.s", "hero_bn_gfx.c"}) {
        SCOPED_TRACE(source);
        const RunResult result = conv({"--sprite", "item", source, "wsc"});
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        WscSheet wsc = readSheet("wsc");
        EXPECT_EQ(wsc.table.at(2), 32);
        EXPECT_EQ(wsc.table.at(3), 16);
        for (std::size_t f = 0; f < frames.size(); ++f)
            EXPECT_EQ(shownByWsc(wsc, f), shownByGba(frames[f], palette));
    }
    // Binary files beside it, the tiles compressed as the header says.
    folder.write("hero.raw", lz77Compressed(tiles));
    folder.write("hero.pal", palette);
    folder.write("bn_sprite_items_hero.h", textBytes(header("WIDE", 2, "LZ77")));
    const RunResult compressed = conv({"--sprite", "item", "hero", "packed"});
    EXPECT_EQ(compressed.exitStatus, 0) << compressed.errors;
    // The table left by the last uncompressed run is the reference, so the compressed source must
    // lead to the same bytes.
    EXPECT_EQ(folder.read("packed.spr"), folder.read("wsc.spr"));

    struct Case {
        std::string header;
        std::vector<std::string> options;
        std::string message;
    };
    // Each case replaces the header while the source stays the uncompressed assembler file of two
    // 32 x 16 frames, so the refusal comes from the header or from how it disagrees with the tiles
    // or options.
    const std::vector<Case> cases{
        {header("WIDE", 3, "NONE"), {}, "hero_bn_gfx.s:hero_bn_gfxTiles holds 2 frames of 32 x 16, but the item "
                                        "header says 3"},
        {header("SQUARE", 1, "NONE", "HUGE"), {}, "hero_bn_gfx.s:hero_bn_gfxTiles holds 16 tiles, not whole frames "
                                                  "of 64 x 64 (64 tiles each): frame 0 has only 16"},
        {header("ROUND", 2, "NONE"), {}, "bn_sprite_items_hero.h:8: sprite_shape::ROUND is none of SQUARE, WIDE and "
                                         "TALL"},
        {header("WIDE", 2, "NONE", "LARGE"), {}, "bn_sprite_items_hero.h:8: sprite_size::LARGE is none of SMALL, "
                                                 "NORMAL, BIG and HUGE"},
        {header("WIDE", 0, "NONE"), {}, "bn_sprite_items_hero.h:9: the frames of sprite_tiles_item, its last argument, "
                                        "are not a number from 1 to 65535: '0'"},
        {"namespace bn {}\n", {}, "bn_sprite_items_hero.h: no sprite_shape:: and sprite_size:: (the size of a frame) in "
                                  "a sprite item header"},
        {header("WIDE", 2, "NONE"), {"--bits", "8"}, "--bits 8 contradicts bn_sprite_items_hero.h, which says 4-bit "
                                                     "tiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        folder.write("bn_sprite_items_hero.h", textBytes(c.header));
        std::vector<std::string> arguments{"--sprite", "item"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"hero_bn_gfx.s", "out"});
        const RunResult result = conv(arguments);
        EXPECT_EQ(result.errors, "tileconv: " + c.message + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.raw"));
    }
    // Last of all, since the cases above need the header; now the file is absent and the message
    // must say what it was wanted for.
    std::filesystem::remove(folder.path() / "bn_sprite_items_hero.h");
    const RunResult missing = conv({"--sprite", "item", "hero_bn_gfx.s", "out"});
    EXPECT_EQ(missing.errors, "tileconv: cannot read bn_sprite_items_hero.h: No such file or directory; --sprite item "
                              "reads the frame's size from the sprite item header beside the sheet\n");
    EXPECT_EQ(missing.exitStatus, 1);
}

// Each refusal names the frame or file, with status 1, and writes nothing.
TEST_F(SpriteSheet, RefusalsNameTheFrameAndWriteNothing)
{
    Frame colourful{{16, 8}, std::vector<std::uint8_t>(16 * 8, 0)};
    // Sixteen colours in the top two rows of the right piece, one more than a palette holds. The
    // left piece stays blank, so the message must give x 8.
    for (unsigned i = 0; i < 16; ++i)
        colourful.pixels[(i / 8) * 16 + 8 + i % 8] = static_cast<std::uint8_t>(1 + i);
    Frame two{{16, 8}, std::vector<std::uint8_t>(16 * 8, 0)};
    // Two pieces of 15 colours each, 1-15 on the left and 20-34 on the right. Each fits a palette
    // alone, but they share no colour and so need two, while base 15 leaves only one.
    for (unsigned i = 0; i < 15; ++i) {
        two.pixels[(i / 8) * 16 + i % 8] = static_cast<std::uint8_t>(1 + i);
        two.pixels[(i / 8) * 16 + 8 + i % 8] = static_cast<std::uint8_t>(20 + i);
    }
    struct Case {
        Bytes tiles;
        Bytes palette;
        std::vector<std::string> options;
        std::string message;
    };
    const Bytes palette = distinctPalette(16);
    const std::vector<Case> cases{
        {Bytes(96, 0), palette, {"--sprite", "16x8"},
         "gba.raw holds 3 tiles, not whole frames of 16 x 8 (2 tiles each): frame 1 has only 1"},
        {Bytes(33, 0), palette, {"--sprite", "16x8"}, "gba.raw: 33 bytes is not a whole number of 32-byte tiles"},
        {{}, palette, {"--sprite", "8x8"}, "gba.raw holds no tiles"},
        {Bytes(32, 1), Bytes(3, 0), {"--sprite", "8x8"}, "gba.pal: 3 bytes is not a whole number of 2-byte colours"},
        {sheetTiles({colourful}, 8), distinctPalette(256), {"--sprite", "16x8", "--bits", "8"},
         "frame 0, piece at x 8, y 0 has 16 colours; a palette holds 15 besides colour 0"},
        {sheetTiles({two}, 8), distinctPalette(256), {"--sprite", "16x8", "--bits", "8", "--palette-base", "15"},
         "the pieces' colours need 2 palettes by the best packing found, more than the 1 from palette 15: frame 0, "
         "piece at x 8, y 0, of 15 colours, has no room"},
        {sheetTiles({two}, 8), Bytes(514, 0), {"--sprite", "16x8", "--bits", "8"},
         "gba.pal holds 257 colours, more than the 256 of an 8-bit palette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        folder.write("gba.raw", c.tiles);
        folder.write("gba.pal", c.palette);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"gba", "wsc"});
        const RunResult result = conv(arguments);
        expectConvFailed(result, c.message);
        // Only the two sources may be in the folder, so a refused run must not leave even part of
        // its output behind.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"gba.pal", "gba.raw"}));
    }
}

// Errors in the command line give status 2 and point to --help, unlike the status 1 of unusable
// data. This test writes no input files, so the options must be judged before any file is opened.
TEST_F(SpriteSheet, MalformedCommandLinesAreRefused)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--sprite", "8x64", "a", "b"},
         "--sprite takes a sprite size in pixels (8x8, 16x16, 32x32, 64x64, 16x8, 32x8, 32x16, 64x32, 8x16, 8x32, "
         "16x32, 32x64), item or 2d, not '8x64'"},
        {{"--sprite", "2d", "--frame-by-frame", "a", "b"}, "--frame-by-frame needs frames: --sprite 2d has none"},
        {{"--frame-by-frame", "a", "b"}, "--frame-by-frame is for sprite sheets: give --sprite"},
        {{"--sprite", "8x8", "--width", "4", "a", "b"},
         "--sprite converts a sheet, which has no map: --width, --blocks and --affine do not go with it"},
        {{"--sprite", "8x8", "--compressed=map", "a", "b"},
         "--sprite converts a sheet, which has no map: --compressed names its tiles and palette"},
        {{"--sprite", "8x8", "--tile-base", "512", "a", "b"}, "sprites use tiles 0-511: --tile-base 512 is past them"},
        {{"--sprite", "8x8", "--palette-base", "7", "a", "b"},
         "sprites use palettes 8-15: --palette-base 7 is not one of them"},
        {{"--sprite", "8x8", "--palette-base", "15", "--palettes", "2", "a", "b"},
         "--palettes 2 from palette base 15 passes palette 15: at most 1 fit"},
        {{"--sprite", "8x8", "a", "b.spr"}, "a wsc group is named without its suffix: b, not b.spr"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        const RunResult result = conv(arguments);
        EXPECT_EQ(result.errors, "tileconv: " + message + "\nTry 'tileconv --help' for more information.\n");
        EXPECT_EQ(result.exitStatus, 2);
    }
}

// The frame table reader takes what tileconv wrote and refuses a table that breaks, at the byte.
TEST(SpriteTableReader, ReadsATableAndRefusesBrokenOnesAtTheirByte)
{
    // The same 24 bytes that FrameTableBytes expects of tileconv, which ties the reader to what
    // the converter writes.
    const Bytes good{1, 0, 16, 8, 0, 0, 1, 0, 10, 0, 0, 0, 0, 0, 2, 2, 0x00, 0x20, 0, 0, 0x00, 0x60, 0, 8};
    const ReadSpriteTable read = readSpriteTable(good);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.table.frames.size(), 1u);
    const SpriteFrame& frame = read.table.frames[0];
    ASSERT_EQ(frame.pieces.size(), 2u);
    EXPECT_EQ(frame.pieces[1].word, (SpriteWord{0, 8, false, true, true, false}));
    EXPECT_EQ(frame.pieces[1].x, 8);
    // Mirrored horizontally, the right piece comes to the left, its flip turned over.
    const SpritePiece mirrored = mirroredPiece(frame.pieces[1], read.table.frame, true, false);
    EXPECT_EQ(mirrored.x, 0);
    EXPECT_FALSE(mirrored.word.flipHorizontal);

    const auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes.at(at) = value;
        return bytes;
    };
    Bytes longer = good;
    longer.push_back(0);
    // Most cases change one byte of the good table, so that a single rule breaks. The offset named
    // is where the broken rule shows, not always the byte changed: a count of 2 frames in byte 0
    // moves the first record's place to 12 and is reported at byte 8.
    const std::vector<std::pair<Bytes, std::string>> cases{
        {Bytes(good.begin(), good.begin() + 7), "byte 7: the table ends inside its 8-byte header"},
        {changed(4, 3), "byte 4: kind 3 is none of 0, 1 and 2"},
        {changed(2, 24), "byte 2: 24 x 8 is not a sprite size"},
        {changed(8, 12), "byte 8: frame 0's record is at 12, not at 10, right after the offsets"},
        {changed(14, 3), "byte 14: frame 0 has 3 pieces, more than its 2"},
        {changed(15, 3), "byte 15: frame 0 has 3 pieces on one line, more than it can"},
        {longer, "byte 24: the table goes on past its last frame"},
        {changed(23, 4), "byte 22: frame 0's piece 1 is at x 4, y 0, not on the frame's grid"},
        {changed(0, 2), "byte 8: frame 0's record is at 10, not at 12, right after the offsets"},
        {changed(0, 9), "byte 24: the offsets of 9 frames end past the table"},
        {Bytes(good.begin(), good.end() - 1), "byte 23: frame 0's pieces end past the table"},
    };
    for (const auto& [bytes, message] : cases)
        EXPECT_EQ(readSpriteTable(bytes).error, message);
}

} // namespace

} // namespace tileport
