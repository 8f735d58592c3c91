#include "convert/spriteSheet.hpp"

#include "convert/colourReduction.hpp"

#include "convert/conversionSteps.hpp"
#include "convert/littleEndian.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace tileport {

namespace {

using Refusal = ConversionRefusal;

constexpr std::size_t largestTable = 0xFFFF;

constexpr bool blank(const TileIndices& tile)
{
    for (const auto& row : tile)
        for (const std::uint8_t index : row)
            if (index != 0)
                return false;
    return true;
}

// One 8 x 8 piece of a frame, its colour indices as the sheet holds them (0-255 when 8-bit).
struct Piece {
    std::size_t frame = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    TileIndices indices{};
    std::uint8_t palette = 0; // among the palettes written
    std::uint16_t tile = 0;   // among the tiles written, or of the frame's run
    bool flipHorizontal = false;
    bool flipVertical = false;
};

// The sheet cut into frames of pieces, blank ones left out; whole-image sheets are one frame a tile.
struct CutSheet {
    std::size_t frames = 0;
    std::vector<Piece> pieces;
    std::size_t sheetTiles = 0; // the Game Boy Advance tiles, blank ones too
};

std::string pieceName(const SpriteSheetOptions& options, const Piece& piece)
{
    if (!options.frame)
        return "tile " + std::to_string(piece.frame);
    return "frame " + std::to_string(piece.frame) + ", piece at x " + std::to_string(piece.x) + ", y " +
           std::to_string(piece.y);
}

std::string frameName(const SpriteSheetOptions& options, std::size_t frame)
{
    return (options.frame ? "frame " : "tile ") + std::to_string(frame);
}

CutSheet cutSheet(const BackgroundFile& tiles, const SpriteSheetOptions& options)
{
    const std::size_t unit = options.bits == 8 ? eightBitTileBytes : tileBytes;
    if (sizeOf(tiles) > largestSheetBytes)
        throw Refusal(tiles.name + " holds " + plural(sizeOf(tiles), "byte") + ", more than the " +
                      std::to_string(largestSheetBytes) + " a sheet may hold");
    if (sizeOf(tiles) % unit != 0)
        throw Refusal(tiles.name + ": " + plural(sizeOf(tiles), "byte") + " is not a whole number of " +
                      std::to_string(unit) + "-byte tiles");
    const std::size_t count = tiles.bytes.size() / unit;
    if (count == 0)
        throw Refusal(tiles.name + " holds no tiles");
    const std::size_t across = options.frame ? options.frame->width / tileSide : 1;
    const std::size_t perFrame = options.frame ? across * (options.frame->height / tileSide) : 1;
    const std::string frameSize =
        options.frame ? std::to_string(options.frame->width) + " x " + std::to_string(options.frame->height) : "";
    if (count % perFrame != 0)
        throw Refusal(tiles.name + " holds " + plural(count, "tile") + ", not whole frames of " + frameSize + " (" +
                      plural(perFrame, "tile") + " each): frame " + std::to_string(count / perFrame) + " has only " +
                      std::to_string(count % perFrame));
    CutSheet cut;
    cut.frames = count / perFrame;
    if (options.frames && *options.frames != cut.frames)
        throw Refusal(tiles.name + " holds " + plural(cut.frames, "frame") + " of " + frameSize +
                      ", but the item header says " + std::to_string(*options.frames));
    cut.sheetTiles = count;
    for (std::size_t t = 0; t < count; ++t) {
        Piece piece;
        piece.frame = t / perFrame;
        piece.x = static_cast<std::uint8_t>(t % perFrame % across * tileSide);
        piece.y = static_cast<std::uint8_t>(t % perFrame / across * tileSide);
        const std::uint8_t* start = tiles.bytes.data() + t * unit;
        for (std::size_t y = 0; y < tileSide; ++y)
            for (int x = 0; x < tileSide; ++x)
                piece.indices[y][static_cast<std::size_t>(x)] =
                    options.bits == 8 ? eightBitTilePixel(start + y * eightBitTileRowBytes, x)
                                      : gbaTilePixel(start + y * tileRowBytes, x);
        if (blank(piece.indices))
            continue;
        cut.pieces.push_back(piece);
    }
    return cut;
}

// 8-bit pieces' colours merged, as reduceColours merges a background's tiles, in the sheet's order.
ColourReduction reducePieceColours(std::vector<Piece>& pieces, const EightBitPalette& palette, std::size_t allowed)
{
    std::vector<TileIndices> tiles;
    tiles.reserve(pieces.size());
    for (const Piece& piece : pieces)
        tiles.push_back(piece.indices);
    ColourReduction reduced = reduceColours(tiles, palette, coloursBesideZero, allowed);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        pieces[i].indices = tiles[i];
    return reduced;
}

// 8-bit pieces take palettes packed from their colours and slots of them for their indices; the
// palettes the colours were fitted to, if any, hold every piece's set and are packed first.
std::vector<std::uint8_t> remapEightBit(std::vector<Piece>& pieces, const EightBitPalette& palette,
                                        const SpriteSheetOptions& options, std::size_t allowed,
                                        const PalettePacking& fitted)
{
    std::vector<ColourSet> colours;
    colours.reserve(pieces.size());
    // Each set once, in the order first met, so that the same sheet packs the same way.
    std::vector<ColourSet> sets(fitted.begin(), fitted.end());
    std::unordered_set<ColourSet> distinct(fitted.begin(), fitted.end());
    for (const Piece& piece : pieces) {
        ColourSet set;
        for (const auto& row : piece.indices)
            for (const std::uint8_t index : row)
                if (index != 0)
                    set.set(palette.number[index]);
        if (set.count() > coloursBesideZero)
            throw Refusal(pieceName(options, piece) + " has " + plural(set.count(), "colour") +
                          "; a palette holds 15 besides colour 0");
        colours.push_back(set);
        if (distinct.insert(set).second)
            sets.push_back(set);
    }
    const PalettePacking packing = packColourSets(sets, coloursBesideZero);
    const std::vector<PackedPalette> packed = packedPalettes(packing, palette);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        const std::size_t home = homeOf(packing, colours[i]);
        if (home >= allowed)
            throw Refusal("the pieces' colours need " + plural(packing.size(), "palette") +
                          " by the best packing found, more than the " + std::to_string(allowed) + " from palette " +
                          std::to_string(options.paletteBase) + ": " + pieceName(options, piece) + ", of " +
                          plural(colours[i].count(), "colour") + ", has no room");
        piece.palette = static_cast<std::uint8_t>(home);
        for (auto& row : piece.indices)
            for (std::uint8_t& index : row)
                index = index == 0 ? 0 : packed[home].slotOfIndex[index];
    }
    std::vector<std::uint8_t> out;
    for (const PackedPalette& each : packed) {
        appendColour(out, palette.colour[0]);
        for (const std::uint16_t colour : each.colours)
            appendColour(out, colour);
    }
    return out;
}

// A 4-bit sheet's palette file holds the palettes as they are; the first of them is the sheet's.
std::vector<std::uint8_t> fourBitPalettes(const BackgroundFile& palettes, std::size_t count)
{
    if (sizeOf(palettes) % bytesPerWord != 0)
        throw Refusal(palettes.name + ": " + plural(sizeOf(palettes), "byte") +
                      " is not a whole number of 2-byte colours");
    if (palettes.bytes.empty())
        throw Refusal(palettes.name + " holds no colours");
    std::vector<std::uint8_t> out;
    const std::size_t colours = std::min(palettes.bytes.size(), count * paletteBytes) / bytesPerWord;
    for (std::size_t i = 0; i < colours; ++i)
        appendColour(out, convertPaletteColour(readWord(palettes.bytes.data(), i)));
    return out;
}

// Pieces equal to a tile kept, or to one of its mirrors, name it with the flip; the rest are
// new tiles. Returns the tiles in order of first use.
std::vector<TileIndices> mergeTiles(std::vector<Piece>& pieces, const SpriteSheetOptions& options, std::size_t room,
                                    std::vector<std::pair<std::uint16_t, std::uint16_t>>& runs, std::size_t frames)
{
    std::vector<TileIndices> kept;
    std::map<TileIndices, std::size_t> known;
    runs.assign(options.frameByFrame ? frames : 0, {0, 0});
    std::size_t runStart = 0;
    std::size_t frame = 0;
    std::optional<std::size_t> firstPast;
    for (Piece& piece : pieces) {
        if (options.frameByFrame && piece.frame != frame) {
            known.clear();
            runStart = kept.size();
            frame = piece.frame;
        }
        bool found = false;
        for (const auto& [horizontal, vertical] : tileMirrors) {
            const auto match = known.find(mirrored(piece.indices, horizontal, vertical));
            if (match == known.end())
                continue;
            piece.tile = static_cast<std::uint16_t>(match->second - runStart);
            piece.flipHorizontal = horizontal;
            piece.flipVertical = vertical;
            found = true;
            break;
        }
        if (found)
            continue;
        known.emplace(piece.indices, kept.size());
        piece.tile = static_cast<std::uint16_t>(kept.size() - runStart);
        kept.push_back(piece.indices);
        if (options.frameByFrame) {
            runs[piece.frame] = {static_cast<std::uint16_t>(runStart),
                                 static_cast<std::uint16_t>(kept.size() - runStart)};
            if (kept.size() - runStart > room)
                throw Refusal(frameName(options, piece.frame) + " needs more than " + plural(room, "tile") +
                              ": from tile base " + std::to_string(options.tileBase) + " only " +
                              std::to_string(room) + " fit");
        } else if (kept.size() > room && !firstPast) {
            firstPast = piece.frame;
        }
    }
    if (firstPast)
        throw Refusal("the sheet needs " + plural(kept.size(), "tile") + " once merged, but from tile base " +
                      std::to_string(options.tileBase) + " only " + std::to_string(room) + " fit (" +
                      frameName(options, *firstPast) + " is the first past them)" +
                      (options.frame ? "; --frame-by-frame gives each frame a run of tiles of its own" : ""));
    return kept;
}

std::uint16_t wordOf(const Piece& piece, const SpriteSheetOptions& options)
{
    const unsigned palette =
        options.paletteNumbers.empty() ? options.paletteBase + piece.palette : options.paletteNumbers[piece.palette];
    return writeSpriteWord({static_cast<std::uint16_t>(options.tileBase + piece.tile),
                            static_cast<std::uint8_t>(palette), false, options.inFront, piece.flipHorizontal,
                            piece.flipVertical});
}

void appendWord(std::vector<std::uint8_t>& out, std::uint16_t word)
{
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

void putWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t word)
{
    out[at] = static_cast<std::uint8_t>(word & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

std::vector<std::uint8_t> tableHeader(std::size_t count, SpriteSize frame, SpriteTableKind kind, std::size_t slot)
{
    std::vector<std::uint8_t> out;
    appendWord(out, static_cast<std::uint16_t>(count));
    out.push_back(static_cast<std::uint8_t>(frame.width));
    out.push_back(static_cast<std::uint8_t>(frame.height));
    appendWord(out, static_cast<std::uint16_t>(kind));
    appendWord(out, static_cast<std::uint16_t>(slot));
    return out;
}

std::vector<std::uint8_t> frameTable(const CutSheet& cut, const SpriteSheetOptions& options,
                                     const std::vector<std::pair<std::uint16_t, std::uint16_t>>& runs,
                                     std::size_t tileCount, std::vector<FramePieces>& report)
{
    std::size_t slot = tileCount;
    if (options.frameByFrame) {
        slot = 0;
        for (const auto& run : runs)
            slot = std::max<std::size_t>(slot, run.second);
    }
    std::vector<std::uint8_t> out =
        tableHeader(cut.frames, *options.frame, options.frameByFrame ? SpriteTableKind::frameRuns : SpriteTableKind::frames,
                    slot);
    const std::size_t offsets = out.size();
    out.resize(out.size() + cut.frames * bytesPerWord);
    report.assign(cut.frames, {});
    auto next = cut.pieces.begin();
    for (std::size_t f = 0; f < cut.frames; ++f) {
        putWord(out, offsets + f * bytesPerWord, static_cast<std::uint16_t>(out.size()));
        const auto end = std::find_if(next, cut.pieces.end(), [&](const Piece& p) { return p.frame != f; });
        std::array<std::size_t, 8> onRow{};
        for (auto piece = next; piece != end; ++piece)
            ++onRow[piece->y / tileSide];
        FramePieces& frame = report[f];
        frame.pieces = static_cast<std::size_t>(end - next);
        frame.mostOnOneLine = *std::max_element(onRow.begin(), onRow.end());
        const auto run = options.frameByFrame ? runs[f] : std::pair<std::uint16_t, std::uint16_t>{0, 0};
        appendWord(out, run.first);
        appendWord(out, run.second);
        out.push_back(static_cast<std::uint8_t>(frame.pieces));
        out.push_back(static_cast<std::uint8_t>(frame.mostOnOneLine));
        for (auto piece = next; piece != end; ++piece) {
            appendWord(out, wordOf(*piece, options));
            out.push_back(piece->y);
            out.push_back(piece->x);
        }
        next = end;
        if (out.size() > largestTable)
            throw Refusal("the frame table passes the " + std::to_string(largestTable) +
                          " bytes its 16-bit offsets reach at " + frameName(options, f));
    }
    return out;
}

// Every Game Boy Advance tile number a program names: 8-bit tiles count two numbers each, and
// the odd ones name no tile.
std::vector<std::uint8_t> tileTable(const CutSheet& cut, const SpriteSheetOptions& options, std::size_t tileCount)
{
    const std::size_t step = options.bits == 8 ? 2 : 1;
    const std::size_t numbers = cut.sheetTiles * step;
    if (spriteTableHeaderBytes + numbers * bytesPerWord > largestTable)
        throw Refusal("the tile table of " + plural(numbers, "tile number") + " passes the 65535 bytes a table may hold");
    std::vector<std::uint8_t> out = tableHeader(numbers, {0, 0}, SpriteTableKind::tiles, tileCount);
    std::vector<std::uint16_t> words(numbers, blankTileWord);
    for (const Piece& piece : cut.pieces)
        words[piece.frame * step] = wordOf(piece, options);
    for (const std::uint16_t word : words)
        appendWord(out, word);
    return out;
}

void checkOptions(const SpriteSheetOptions& options)
{
    if (options.bits != 4 && options.bits != 8)
        throw Refusal("sprite tiles are 4-bit or 8-bit");
    if (options.tileBase >= spriteTiles)
        throw Refusal("sprites use tiles 0-511: the tile base " + std::to_string(options.tileBase) + " is past them");
    if (options.paletteBase < firstSpritePalette || options.paletteBase > 15)
        throw Refusal("sprites use palettes 8-15: the palette base " + std::to_string(options.paletteBase) +
                      " is not one of them");
    if (options.paletteBase + options.palettes > 16)
        throw Refusal("at palette base " + std::to_string(options.paletteBase) + " at most " +
                      plural(16 - options.paletteBase, "palette") + " fit, not " + std::to_string(options.palettes));
    if (options.frame && !isGbaSpriteSize(*options.frame))
        throw Refusal(std::to_string(options.frame->width) + " x " + std::to_string(options.frame->height) +
                      " is not a sprite size the Game Boy Advance has");
    if (options.frameByFrame && !options.frame)
        throw Refusal("a sheet in the whole image's order has no frames to convert one by one");
    for (const unsigned number : options.paletteNumbers)
        if (number < firstSpritePalette || number > 15)
            throw Refusal("sprites use palettes 8-15: palette " + std::to_string(number) + " is not one of them");
}

// Every palette a piece names must have its number.
void checkPaletteNumbers(const SpriteSheetOptions& options, std::size_t palettes)
{
    if (!options.paletteNumbers.empty() && options.paletteNumbers.size() < palettes)
        throw Refusal("the sheet has " + plural(palettes, "palette") + ", and palette numbers for only " +
                      std::to_string(options.paletteNumbers.size()));
}

} // namespace

ConvertedSpriteSheet convertSpriteSheet(const BackgroundFile& tiles, const BackgroundFile& palettes,
                                        const SpriteSheetOptions& options)
{
    try {
        checkOptions(options);
        CutSheet cut = cutSheet(tiles, options);
        ConvertedSpriteSheet out;
        if (options.bits == 8) {
            const std::size_t allowed = !options.paletteNumbers.empty() ? options.paletteNumbers.size()
                                        : options.palettes == 0         ? 16 - options.paletteBase
                                                                        : options.palettes;
            const EightBitPalette palette = readEightBitPalette(palettes);
            PalettePacking fitted;
            if (options.reduceColours) {
                ColourReduction reduced = reducePieceColours(cut.pieces, palette, allowed);
                out.colourChange = reduced.change;
                fitted = std::move(reduced.palettes);
            }
            out.palettes = remapEightBit(cut.pieces, palette, options, allowed, fitted);
        } else {
            out.palettes = fourBitPalettes(palettes, options.palettes == 0 ? 1 : options.palettes);
        }
        out.paletteCount = static_cast<std::size_t>(palettesBegun(out.palettes.size()));
        checkPaletteNumbers(options, out.paletteCount);
        std::vector<std::pair<std::uint16_t, std::uint16_t>> runs;
        const std::vector<TileIndices> kept = mergeTiles(cut.pieces, options, spriteTiles - options.tileBase, runs,
                                                         cut.frames);
        for (const TileIndices& tile : kept)
            appendTile(out.tiles, tile, options.tiles);
        out.tileCount = kept.size();
        out.table = options.frame ? frameTable(cut, options, runs, kept.size(), out.frames)
                                  : tileTable(cut, options, kept.size());
        return out;
    } catch (const Refusal& refusal) {
        ConvertedSpriteSheet refused;
        refused.error = refusal.what();
        return refused;
    }
}

ReadSpriteTable readSpriteTable(std::span<const std::uint8_t> bytes)
{
    ReadSpriteTable read;
    auto fail = [&](std::size_t at, const std::string& why) {
        read.error = "byte " + std::to_string(at) + ": " + why;
        return read;
    };
    if (bytes.size() < spriteTableHeaderBytes)
        return fail(bytes.size(), "the table ends inside its 8-byte header");
    if (bytes.size() > largestTable)
        return fail(largestTable, "a table holds at most 65535 bytes");
    const std::size_t count = readWord(bytes.data(), 0);
    SpriteTable& table = read.table;
    table.frame = {bytes[2], bytes[3]};
    const std::uint16_t kind = readWord(bytes.data(), 2);
    table.slotTiles = readWord(bytes.data(), 3);
    if (kind > static_cast<std::uint16_t>(SpriteTableKind::tiles))
        return fail(4, "kind " + std::to_string(kind) + " is none of 0, 1 and 2");
    table.kind = static_cast<SpriteTableKind>(kind);
    if (table.kind == SpriteTableKind::tiles) {
        if (table.frame != SpriteSize{0, 0})
            return fail(2, "a tile table has no frame size");
        if (bytes.size() != spriteTableHeaderBytes + count * bytesPerWord)
            return fail(bytes.size(), "a tile table of " + plural(count, "entry") + " is " +
                                          std::to_string(spriteTableHeaderBytes + count * bytesPerWord) + " bytes");
        for (std::size_t i = 0; i < count; ++i)
            table.words.push_back(readWord(bytes.data() + spriteTableHeaderBytes, i));
        return read;
    }
    if (!isGbaSpriteSize(table.frame))
        return fail(2, std::to_string(table.frame.width) + " x " + std::to_string(table.frame.height) +
                           " is not a sprite size");
    const std::size_t piecesAcross = table.frame.width / tileSide;
    const std::size_t mostPieces = piecesAcross * (table.frame.height / tileSide);
    const std::size_t firstRecord = spriteTableHeaderBytes + count * bytesPerWord;
    if (firstRecord > bytes.size())
        return fail(bytes.size(), "the offsets of " + plural(count, "frame") + " end past the table");
    std::size_t expected = firstRecord;
    for (std::size_t f = 0; f < count; ++f) {
        const std::size_t at = readWord(bytes.data() + spriteTableHeaderBytes, f);
        if (at != expected)
            return fail(spriteTableHeaderBytes + f * bytesPerWord,
                        "frame " + std::to_string(f) + "'s record is at " + std::to_string(at) + ", not at " +
                            std::to_string(expected) + ", right after the " + (f == 0 ? "offsets" : "frame before"));
        if (at + frameRecordHeaderBytes > bytes.size())
            return fail(at, "frame " + std::to_string(f) + " ends inside its header");
        SpriteFrame& frame = table.frames.emplace_back();
        frame.firstTile = readWord(bytes.data() + at, 0);
        frame.tileCount = readWord(bytes.data() + at, 1);
        const std::size_t pieces = bytes[at + 4];
        frame.mostOnOneLine = bytes[at + 5];
        if (pieces > mostPieces)
            return fail(at + 4, "frame " + std::to_string(f) + " has " + plural(pieces, "piece") + ", more than its " +
                                    std::to_string(mostPieces));
        if (frame.mostOnOneLine > std::min(pieces, piecesAcross))
            return fail(at + 5, "frame " + std::to_string(f) + " has " + std::to_string(frame.mostOnOneLine) +
                                    " pieces on one line, more than it can");
        if (table.kind == SpriteTableKind::frameRuns && frame.tileCount > table.slotTiles)
            return fail(at + 2, "frame " + std::to_string(f) + "'s run of " + plural(frame.tileCount, "tile") +
                                    " is larger than the slot of " + std::to_string(table.slotTiles));
        const std::size_t end = at + frameRecordHeaderBytes + pieces * spriteEntryBytes;
        if (end > bytes.size())
            return fail(bytes.size(), "frame " + std::to_string(f) + "'s pieces end past the table");
        for (std::size_t p = 0; p < pieces; ++p) {
            const std::uint8_t* entry = bytes.data() + at + frameRecordHeaderBytes + p * spriteEntryBytes;
            SpritePiece piece{readSpriteWord(readWord(entry, 0)), entry[2], entry[3]};
            if (piece.y % tileSide != 0 || piece.x % tileSide != 0 || piece.y >= table.frame.height ||
                piece.x >= table.frame.width)
                return fail(static_cast<std::size_t>(entry - bytes.data()) + 2,
                            "frame " + std::to_string(f) + "'s piece " + std::to_string(p) + " is at x " +
                                std::to_string(piece.x) + ", y " + std::to_string(piece.y) + ", not on the frame's grid");
            frame.pieces.push_back(piece);
        }
        expected = end;
    }
    if (expected != bytes.size())
        return fail(expected, "the table goes on past its last frame");
    return read;
}

} // namespace tileport
