#include "outputs/spriteRom.hpp"

#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "error/toolError.hpp"
#include "outputs/romLayout.hpp"
#include "outputs/showSpritesProgram.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace tileport {

namespace {

constexpr std::size_t screenWidth = 224;
constexpr std::size_t screenHeight = 144;
constexpr std::size_t tilesInRam = 0x4000;
constexpr std::size_t planeBytes = 32 * 32 * 2;
// Port 0x00: bit 2 sprites, bit 0 screen 1.
constexpr std::size_t spritesAlone = 4;
constexpr std::size_t spritesAndScreen1 = 5;

static_assert(sizeof(showSpritesProgram) <= programSlot - footerBytes);

// Parameter block at the program's start, word by word (outputs/showSprites.asm).
enum Parameter : std::size_t {
    tilesSegment,
    paletteSegment,
    tableSegment,
    runsSegment,
    frameCount,
    runs,
    slotAddress,
    displayMode,
    backdropColour,
    startX,
    startY,
    planeSegment,
    screens,
};

constexpr std::size_t roundedUp(std::size_t bytes)
{
    return (bytes + 15) / 16 * 16;
}

// "tile 40", "tiles 0-59".
std::string rangeText(const std::string& what, std::size_t first, std::size_t count)
{
    return count == 1 ? what + " " + std::to_string(first)
                      : what + "s " + std::to_string(first) + "-" + std::to_string(first + count - 1);
}

// The two are shown in one display mode, each from its own tiles and palettes.
void refuseClash(const WscSheetFiles& sheet, const GroupFormat& format, TileRange sheetTiles,
                 std::size_t sheetPalettes, const ScreenGroup& background)
{
    if (background.format.planar != format.planar)
        throw ToolError(background.tilesName + " holds " + (background.format.planar ? "planar" : "packed") +
                        " tiles and " + sheet.tiles.name + " " + (format.planar ? "planar" : "packed") +
                        " ones: the console shows screens and sprites in one display mode");
    const TileRange& held = background.tilesHeld;
    if (sheetTiles.first < held.end() && held.first < sheetTiles.end())
        throw ToolError(background.tilesName + " fills " + rangeText("tile", held.first, held.count) + " and " +
                        sheet.tiles.name + "'s sprites use " + rangeText("tile", sheetTiles.first, sheetTiles.count) +
                        ": give one of them a tile base past the other's");
    const std::size_t base = background.format.paletteBase;
    if (format.paletteBase < base + background.palettesHeld && base < format.paletteBase + sheetPalettes)
        throw ToolError(background.palettesName + " fills " + rangeText("palette", base, background.palettesHeld) +
                        " and " + sheet.palettes.name + "'s sprites use " +
                        rangeText("palette", format.paletteBase, sheetPalettes) +
                        ": give one of them a palette base past the other's");
}

} // namespace

std::vector<unsigned char> buildSpriteRomImage(const WscSheetFiles& sheet, const GroupFormat& format,
                                               const ScreenGroup* background)
{
    const SpriteTable& table = sheet.table;
    if (table.kind == SpriteTableKind::tiles)
        throw ToolError(sheet.tableFile.name + " is a tile table, which has no frames to show: --rom shows a sheet "
                                               "of frames");
    if (table.frames.empty())
        throw ToolError(sheet.tableFile.name + " holds no frames to show");
    const bool frameRuns = table.kind == SpriteTableKind::frameRuns;
    const std::size_t tiles = sheet.tiles.bytes.size() / tileBytes;
    const std::size_t shown = frameRuns ? table.slotTiles : tiles;
    if (format.tileBase + shown > 512)
        throw ToolError(std::string(frameRuns ? "a frame's run of " : sheet.tiles.name + "'s ") +
                        std::to_string(shown) + " tiles from tile base " + std::to_string(format.tileBase) +
                        " pass tile 511: sprites use tiles 0-511");
    const std::size_t palettes = std::min(sheet.palettes.bytes.size() / paletteBytes, 16 - format.paletteBase);
    if (background)
        refuseClash(sheet, format, {format.tileBase, shown}, palettes, *background);
    const std::size_t planeOffset = tileArea + paletteArea;
    const std::size_t tableOffset = planeOffset + planeBytes;
    const std::size_t runsOffset = tableOffset + roundedUp(sheet.tableFile.bytes.size());
    const std::size_t dataBytes = runsOffset + (frameRuns ? roundedUp(sheet.tiles.bytes.size()) : 0);
    std::size_t size = smallestImage;
    while (size <= largestImage && dataStart(size) + dataBytes > size - programSlot)
        size *= 2;
    if (size > largestImage)
        throw ToolError(sheet.tiles.name + " and " + sheet.tableFile.name + " take more than the " +
                        std::to_string((windowEnd - windowStart - programSlot - tableOffset) >> 10) +
                        " KiB a ROM image holds beside its tiles and palettes");
    std::vector<unsigned char> image(size, 0xFF);
    const std::size_t start = dataStart(size);
    const auto at = [&image, start](std::size_t offset) {
        return image.begin() + static_cast<std::ptrdiff_t>(start + offset);
    };
    if (background) {
        std::copy(background->tiles.begin(), background->tiles.end(), at(0));
        std::copy(background->palettes.begin(), background->palettes.end(), at(tileArea));
        const std::vector<unsigned char> plane = screenPlane(*background);
        std::copy(plane.begin(), plane.end(), at(planeOffset));
    } else {
        std::fill_n(at(0), tableOffset, 0);
    }
    if (!frameRuns)
        std::copy(sheet.tiles.bytes.begin(), sheet.tiles.bytes.end(), at(format.tileBase * tileBytes));
    else
        std::copy(sheet.tiles.bytes.begin(), sheet.tiles.bytes.end(), at(runsOffset));
    std::copy_n(sheet.palettes.bytes.begin(), palettes * paletteBytes,
                at(tileArea + format.paletteBase * paletteBytes));
    std::copy(sheet.tableFile.bytes.begin(), sheet.tableFile.bytes.end(), at(tableOffset));

    const std::size_t programOffset = size - programSlot;
    std::copy(std::begin(showSpritesProgram), std::end(showSpritesProgram),
              image.begin() + static_cast<std::ptrdiff_t>(programOffset));
    const auto segment = [&](std::size_t offset) { return physicalAddress(size, start + offset) >> 4; };
    const std::array<std::size_t, screens + 1> parameters{
        segment(0),
        segment(tileArea),
        segment(tableOffset),
        segment(runsOffset),
        table.frames.size(),
        frameRuns ? 1u : 0u,
        tilesInRam + format.tileBase * tileBytes,
        displayModeOf(format),
        (background ? background->format.paletteBase : format.paletteBase) * coloursPerPalette,
        (screenWidth - table.frame.width) / 2,
        (screenHeight - table.frame.height) / 2,
        segment(planeOffset),
        background ? spritesAndScreen1 : spritesAlone,
    };
    for (std::size_t i = 0; i < parameters.size(); ++i)
        putImageWord(image, programOffset + i * 2, parameters[i]);
    writeFooter(image);
    return image;
}

} // namespace tileport
