#include "screen/spriteRender.hpp"

#include "convert/conversionSteps.hpp"
#include "convert/layout.hpp"
#include "convert/littleEndian.hpp"
#include "convert/tilePixels.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <array>

namespace tileport {

namespace {

constexpr bool mirrorsHorizontally(Mirror mirror)
{
    return mirror == Mirror::horizontal || mirror == Mirror::both;
}

constexpr bool mirrorsVertically(Mirror mirror)
{
    return mirror == Mirror::vertical || mirror == Mirror::both;
}

std::vector<SheetPixel> mirrored(const std::vector<SheetPixel>& pixels, SpriteSize frame, Mirror mirror)
{
    if (mirror == Mirror::none)
        return pixels;
    std::vector<SheetPixel> out(pixels.size());
    for (std::size_t y = 0; y < frame.height; ++y)
        for (std::size_t x = 0; x < frame.width; ++x)
            out[y * frame.width + x] =
                pixels[(mirrorsVertically(mirror) ? frame.height - 1 - y : y) * frame.width +
                       (mirrorsHorizontally(mirror) ? frame.width - 1 - x : x)];
    return out;
}

ColourChannels firstColour(const LoadedFile& palettes, Layout layout)
{
    if (palettes.bytes.size() < bytesPerWord)
        throw ToolError(palettes.name + " holds no colours");
    return widenColour(layout, readWord(palettes.bytes.data(), 0));
}

// A piece's place in messages.
std::string pieceName(std::size_t frame, std::size_t x, std::size_t y)
{
    return "frame " + std::to_string(frame) + "'s piece at x " + std::to_string(x) + ", y " + std::to_string(y);
}

// An 8 x 8 tile of the WonderSwan Color files drawn at x, y of a frame, its colour 0 leaving what
// an earlier entry drew: the lower entry is on top.
struct WscDraw {
    const WscSheetFiles& sheet;
    const GroupFormat& format;
    std::size_t tilesHeld;
    std::size_t palettesHeld;

    void piece(std::vector<SheetPixel>& pixels, SpriteSize frame, const SpritePiece& piece, std::size_t runStart,
               std::size_t runTiles, const std::string& name) const
    {
        const SpriteWord& word = piece.word;
        if (word.tile < format.tileBase || word.tile - format.tileBase >= runTiles)
            throw ToolError(sheet.tableFile.name + ": " + name + " names tile " + std::to_string(word.tile) + "; " +
                            (runTiles == tilesHeld ? sheet.tiles.name + " holds " + plural(tilesHeld, "tile")
                                                   : "its run holds " + plural(runTiles, "tile")) +
                            " from tile base " + std::to_string(format.tileBase));
        const std::size_t tile = runStart + word.tile - format.tileBase;
        if (tile >= tilesHeld)
            throw ToolError(sheet.tableFile.name + ": " + name + " names tile " + std::to_string(tile) + " of " +
                            sheet.tiles.name + ", which holds " + plural(tilesHeld, "tile"));
        if (word.palette < format.paletteBase || word.palette - format.paletteBase >= palettesHeld)
            throw ToolError(sheet.tableFile.name + ": " + name + " names palette " + std::to_string(word.palette) +
                            "; " + sheet.palettes.name + " holds " + plural(palettesHeld, "palette") +
                            " from palette base " + std::to_string(format.paletteBase));
        const std::size_t palette = word.palette - format.paletteBase;
        for (std::size_t y = 0; y < tileSide; ++y)
            for (std::size_t x = 0; x < tileSide; ++x) {
                const std::size_t px = piece.x + x;
                const std::size_t py = piece.y + y;
                if (px >= frame.width || py >= frame.height)
                    continue;
                SheetPixel& pixel = pixels[py * frame.width + px];
                if (pixel.shown)
                    continue;
                const std::uint8_t* row =
                    sheet.tiles.bytes.data() + tile * tileBytes + (word.flipVertical ? 7 - y : y) * tileRowBytes;
                const int column = static_cast<int>(word.flipHorizontal ? 7 - x : x);
                const std::uint8_t index = format.planar ? planarTilePixel(row, column) : wscTilePixel(row, column);
                if (index == 0)
                    continue;
                const std::size_t at = palette * coloursPerPalette + index;
                if (at * bytesPerWord + bytesPerWord > sheet.palettes.bytes.size())
                    throw ToolError(sheet.tableFile.name + ": " + name + " shows colour " + std::to_string(index) +
                                    " of palette " + std::to_string(word.palette) + ", past the end of " +
                                    sheet.palettes.name);
                pixel = {true, widenColour(Layout::wsc, readWord(sheet.palettes.bytes.data(), at))};
            }
    }
};

// The 3 x 5 digits, a row of three bits a line, the left pixel in the high bit.
constexpr std::array<std::array<std::uint8_t, 5>, 10> digits{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 3, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

constexpr ColourChannels between{96, 96, 96};
constexpr ColourChannels labelBack{0, 0, 0};
constexpr ColourChannels labelInk{255, 255, 255};

void put(Picture& picture, std::size_t x, std::size_t y, ColourChannels colour)
{
    std::uint8_t* pixel = &picture.rgb[3 * (y * picture.width + x)];
    pixel[0] = colour.red;
    pixel[1] = colour.green;
    pixel[2] = colour.blue;
}

std::size_t digitCount(std::size_t n)
{
    std::size_t count = 1;
    for (; n >= 10; n /= 10)
        ++count;
    return count;
}

} // namespace

ComposedSheet composeGbaSheet(const GbaSheet& gba, Mirror mirror)
{
    const LoadedFile& tiles = gba.files.tiles;
    const LoadedFile& palettes = gba.files.palettes;
    const std::size_t unit = gba.bits == 8 ? eightBitTileBytes : tileBytes;
    if (tiles.size % unit != 0)
        throw ToolError(tiles.name + ": " + plural(tiles.size, "byte") + " is not a whole number of " +
                        std::to_string(unit) + "-byte tiles");
    const std::size_t count = tiles.bytes.size() / unit;
    if (count == 0)
        throw ToolError(tiles.name + " holds no tiles");
    ComposedSheet sheet;
    sheet.backdrop = firstColour(palettes, Layout::gba);
    sheet.tileNumbers = !gba.frame;
    sheet.frame = gba.frame.value_or(SpriteSize{tileSide, tileSide});
    const std::size_t across = sheet.frame.width / tileSide;
    const std::size_t perFrame = across * (sheet.frame.height / tileSide);
    if (count % perFrame != 0)
        throw ToolError(tiles.name + " holds " + plural(count, "tile") + ", not whole frames of " +
                        std::to_string(sheet.frame.width) + " x " + std::to_string(sheet.frame.height) + " (" +
                        plural(perFrame, "tile") + " each): frame " + std::to_string(count / perFrame) +
                        " has only " + std::to_string(count % perFrame));
    const std::size_t frames = count / perFrame;
    if (gba.frames && *gba.frames != frames)
        throw ToolError(tiles.name + " holds " + plural(frames, "frame") + ", but the item header says " +
                        std::to_string(*gba.frames));
    const std::size_t colours = std::min<std::size_t>(palettes.bytes.size() / bytesPerWord,
                                                      gba.bits == 8 ? 256 : coloursPerPalette);
    // 8-bit tiles count two tile numbers each, and the odd ones name no tile.
    const std::size_t step = sheet.tileNumbers && gba.bits == 8 ? 2 : 1;
    sheet.frames.assign(frames * step, std::vector<SheetPixel>(sheet.frame.width * sheet.frame.height));
    for (std::size_t t = 0; t < count; ++t) {
        const std::size_t f = t / perFrame;
        const std::size_t left = t % perFrame % across * tileSide;
        const std::size_t top = t % perFrame / across * tileSide;
        std::vector<SheetPixel>& pixels = sheet.frames[f * step];
        const std::uint8_t* start = tiles.bytes.data() + t * unit;
        for (std::size_t y = 0; y < tileSide; ++y)
            for (int x = 0; x < tileSide; ++x) {
                const std::uint8_t index = gba.bits == 8 ? eightBitTilePixel(start + y * eightBitTileRowBytes, x)
                                                         : gbaTilePixel(start + y * tileRowBytes, x);
                if (index == 0)
                    continue;
                if (index >= colours)
                    throw ToolError(tiles.name + ": " + (sheet.tileNumbers ? "tile " + std::to_string(t)
                                                                           : pieceName(f, left, top)) +
                                    " shows colour " + std::to_string(index) + ", past the " +
                                    plural(colours, "colour") + " of " + palettes.name);
                pixels[(top + y) * sheet.frame.width + left + static_cast<std::size_t>(x)] = {
                    true, widenColour(Layout::gba, readWord(palettes.bytes.data(), index))};
            }
    }
    for (std::vector<SheetPixel>& pixels : sheet.frames)
        pixels = mirrored(pixels, sheet.frame, mirror);
    return sheet;
}

ComposedSheet composeWscSheet(const WscSheetFiles& wsc, const GroupFormat& format, Mirror mirror)
{
    const SpriteTable& table = wsc.table;
    ComposedSheet sheet;
    sheet.backdrop = firstColour(wsc.palettes, Layout::wsc);
    const WscDraw draw{wsc, format, wsc.tiles.bytes.size() / tileBytes, wsc.palettes.bytes.size() / paletteBytes};
    if (table.kind == SpriteTableKind::tiles) {
        sheet.tileNumbers = true;
        sheet.frame = {tileSide, tileSide};
        for (std::size_t n = 0; n < table.words.size(); ++n) {
            std::vector<SheetPixel>& pixels =
                sheet.frames.emplace_back(std::size_t{tileSide} * tileSide, SheetPixel{});
            if (table.words[n] == blankTileWord)
                continue;
            const SpritePiece piece =
                mirroredPiece({readSpriteWord(table.words[n]), 0, 0}, sheet.frame, mirrorsHorizontally(mirror),
                              mirrorsVertically(mirror));
            draw.piece(pixels, sheet.frame, piece, 0, draw.tilesHeld, "tile number " + std::to_string(n));
        }
        return sheet;
    }
    sheet.frame = table.frame;
    for (std::size_t f = 0; f < table.frames.size(); ++f) {
        const SpriteFrame& frame = table.frames[f];
        std::vector<SheetPixel>& pixels =
            sheet.frames.emplace_back(std::size_t{table.frame.width} * table.frame.height, SheetPixel{});
        const bool runs = table.kind == SpriteTableKind::frameRuns;
        for (const SpritePiece& stored : frame.pieces) {
            const SpritePiece piece =
                mirroredPiece(stored, table.frame, mirrorsHorizontally(mirror), mirrorsVertically(mirror));
            draw.piece(pixels, table.frame, piece, runs ? frame.firstTile : 0, runs ? frame.tileCount : draw.tilesHeld,
                       pieceName(f, stored.x, stored.y));
        }
    }
    return sheet;
}

std::size_t sheetCellWidth(SpriteSize frame, std::size_t count)
{
    const std::size_t label = 1 + digitCount(count == 0 ? 0 : count - 1) * sheetDigitAdvance;
    return std::max<std::size_t>(frame.width, label);
}

SheetPlace sheetFramePlace(SpriteSize frame, std::size_t count, std::size_t f)
{
    const std::size_t column = f % sheetFramesPerRow;
    const std::size_t row = f / sheetFramesPerRow;
    return {sheetGap + column * (sheetCellWidth(frame, count) + sheetGap),
            sheetGap + row * (sheetLabelHeight + frame.height + sheetGap) + sheetLabelHeight};
}

Picture drawSheet(const ComposedSheet& sheet)
{
    const std::size_t count = sheet.frames.size();
    if (count == 0)
        throw ToolError("the sheet holds no frames to draw");
    const std::size_t cell = sheetCellWidth(sheet.frame, count);
    const std::size_t rows = (count + sheetFramesPerRow - 1) / sheetFramesPerRow;
    Picture picture;
    picture.width = sheetGap + std::min(count, sheetFramesPerRow) * (cell + sheetGap);
    picture.height = sheetGap + rows * (sheetLabelHeight + sheet.frame.height + sheetGap);
    if (picture.height > largestPicturePixels / picture.width)
        throw ToolError("a picture of " + plural(count, "frame") + " would pass the " +
                        std::to_string(largestPicturePixels) + " pixels a picture may have");
    picture.rgb.resize(3 * picture.width * picture.height);
    for (std::size_t i = 0; i < picture.width * picture.height; ++i)
        put(picture, i % picture.width, i / picture.width, between);
    for (std::size_t f = 0; f < count; ++f) {
        const SheetPlace place = sheetFramePlace(sheet.frame, count, f);
        const std::size_t top = place.y - sheetLabelHeight;
        for (std::size_t y = 0; y < sheetLabelHeight; ++y)
            for (std::size_t x = 0; x < cell; ++x)
                put(picture, place.x + x, top + y, labelBack);
        const std::string number = std::to_string(f);
        for (std::size_t d = 0; d < number.size(); ++d)
            for (std::size_t y = 0; y < 5; ++y)
                for (std::size_t x = 0; x < 3; ++x)
                    if ((digits[static_cast<std::size_t>(number[d] - '0')][y] >> (2 - x)) & 1)
                        put(picture, place.x + 1 + d * sheetDigitAdvance + x, top + 1 + y, labelInk);
        const std::vector<SheetPixel>& pixels = sheet.frames[f];
        for (std::size_t y = 0; y < sheet.frame.height; ++y)
            for (std::size_t x = 0; x < sheet.frame.width; ++x) {
                const SheetPixel& pixel = pixels[y * sheet.frame.width + x];
                put(picture, place.x + x, place.y + y, pixel.shown ? pixel.colour : sheet.backdrop);
            }
    }
    return picture;
}

} // namespace tileport
