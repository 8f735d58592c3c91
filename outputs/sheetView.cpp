#include "outputs/sheetView.hpp"

#include "error/toolError.hpp"
#include "outputs/distinctOutput.hpp"
#include "outputs/outputFile.hpp"
#include "outputs/pngFile.hpp"
#include "outputs/spriteRom.hpp"
#include "screen/compareSheets.hpp"
#include "screen/spriteRender.hpp"
#include "sources/description.hpp"
#include "sources/groupFiles.hpp"
#include "sources/sheetFiles.hpp"
#include "sources/spriteItem.hpp"

#include <optional>

namespace tileport {

namespace {

GbaSheet loadGba(const std::string& group, const SpriteOption& sprite, const GroupFormat& format,
                 const SourceOptions& source)
{
    return loadGbaSheet(group, sprite, source.bitsGiven ? std::optional(format.eightBit ? 8u : 4u) : std::nullopt,
                        source.compressed);
}

// The table says the frame's size; a size given must be it.
void checkTableShape(const WscSheetFiles& wsc, const SpriteOption& sprite)
{
    const SpriteTable& table = wsc.table;
    if (sprite.frame == SheetFrame::wholeImage && table.kind != SpriteTableKind::tiles)
        throw ToolError(wsc.tableFile.name + " is the frame table of frames of " + std::to_string(table.frame.width) +
                        " x " + std::to_string(table.frame.height) + ", not a tile table (--sprite 2d)");
    if (sprite.frame != SheetFrame::wholeImage && table.kind == SpriteTableKind::tiles)
        throw ToolError(wsc.tableFile.name + " is a tile table, of a sheet in the whole image's order: --sprite 2d "
                                             "draws it");
    if (sprite.frame == SheetFrame::given && table.frame != sprite.size)
        throw ToolError(wsc.tableFile.name + " holds frames of " + std::to_string(table.frame.width) + " x " +
                        std::to_string(table.frame.height) + ", not " + std::to_string(sprite.size.width) + " x " +
                        std::to_string(sprite.size.height));
}

std::string sheetDifference(const SheetCompareRequest& request, const SheetComparison& result)
{
    if (!result.shapes.empty())
        return "tileview: " + request.gbaGroup + " and " + request.wscGroup + " hold different sheets: " +
               result.shapes + "\n";
    return "tileview: " + request.wscGroup + ": " + std::to_string(result.differingFrames) + " of " +
           std::to_string(result.frames) + " frames differ; first frame " + std::to_string(result.firstFrame) +
           ", piece at x " + std::to_string(result.pieceX) + ", y " + std::to_string(result.pieceY) + "\n";
}

// The GBA sheet converted in memory as tileconv --sprite converts it, each frame's tiles a run of
// their own where all of them do not fit the sprites' tiles.
WscSheetFiles convertedSheet(const GbaSheet& gba, const std::string& group)
{
    SpriteSheetOptions options;
    options.bits = gba.bits;
    options.frame = gba.frame;
    options.frames = gba.frames;
    const BackgroundFile tiles{gba.files.tiles.name, gba.files.tiles.bytes, gba.files.tiles.size};
    const BackgroundFile palettes{gba.files.palettes.name, gba.files.palettes.bytes, gba.files.palettes.size};
    ConvertedSpriteSheet converted = convertSpriteSheet(tiles, palettes, options);
    if (!converted.ok() && gba.frame) {
        options.frameByFrame = true;
        if (ConvertedSpriteSheet byFrame = convertSpriteSheet(tiles, palettes, options); byFrame.ok())
            converted = std::move(byFrame);
    }
    if (!converted.ok())
        throw ToolError(converted.error);
    ReadSpriteTable table = readSpriteTable(converted.table);
    return {LoadedFile(group + ".raw", std::move(converted.tiles)),
            LoadedFile(group + ".pal", std::move(converted.palettes)),
            LoadedFile(group + spriteTableSuffix, std::move(converted.table)), std::move(table.table)};
}

// A converted sheet is read in the tiles and bases its description says, where it has one; an
// option given must be what it says. mismatch tells a file that is not what it says.
struct DescribedSheet {
    GroupFormat format;
    std::string mismatch;
};

DescribedSheet describedSheet(const std::string& group, const WscSheetFiles& wsc, const GroupFormat& given,
                              const SourceOptions& source)
{
    const std::optional<GroupDescription> description = findDescription(group);
    if (!description)
        return {given, {}};
    const std::string name = descriptionNameOf(group);
    return {sheetFormatWithDescription(given, source, *description, name),
            describedSheetMismatch(wsc.tiles, wsc.palettes, wsc.tableFile, *description, name)};
}

// The same for a sheet shown: its files must be what the description says.
GroupFormat shownSheetFormat(const std::string& group, const WscSheetFiles& wsc, const GroupFormat& given,
                             const SourceOptions& source)
{
    DescribedSheet described = describedSheet(group, wsc, given, source);
    if (!described.mismatch.empty())
        throw ToolError(described.mismatch);
    return described.format;
}

// The converted group the sprites are shown over, read as its description says where it has one;
// its blank tile none of the sprites'.
std::optional<ScreenGroup> backgroundGroup(const SheetPictureRequest& request, std::size_t tileBase)
{
    if (request.background.empty())
        return std::nullopt;
    refuseOutputAmongInputs(request.output, request.background);
    const GroupFormat wsc{Layout::wsc};
    const GroupFiles files = loadGroup(request.background, tileBytesOf(wsc), {}, {});
    const auto [format, shape] = describedFormat(request.background, files, {wsc, MapShape{}}, SourceOptions{});
    return screenGroup(files, format, shape, {tileBase, 512 - tileBase});
}

} // namespace

void writeSheetPicture(const SheetPictureRequest& request)
{
    refuseOutputAmongInputs(request.output, request.group);
    if (request.sprite.frame == SheetFrame::itemHeader)
        refuseOutputAmongFiles(request.output, std::vector<std::string>{spriteItemHeaderOf(request.group)});
    if (request.format.layout == Layout::gba)
        refuseDescribedAsGba(request.group, "--layout gba");
    if (request.rom) {
        if (request.format.layout == Layout::gba) {
            const GbaSheet gba = loadGba(request.group, request.sprite, request.format, request.source);
            const GroupFormat converted{Layout::wsc, false, false, false, 0, 8};
            const std::optional<ScreenGroup> background = backgroundGroup(request, converted.tileBase);
            writeOutputFile(request.output, buildSpriteRomImage(convertedSheet(gba, request.group), converted,
                                                                background ? &*background : nullptr));
            return;
        }
        const WscSheetFiles wsc = loadWscSheet(request.group);
        const GroupFormat format = shownSheetFormat(request.group, wsc, request.format, request.source);
        checkTableShape(wsc, request.sprite);
        const std::optional<ScreenGroup> background = backgroundGroup(request, format.tileBase);
        writeOutputFile(request.output, buildSpriteRomImage(wsc, format, background ? &*background : nullptr));
        return;
    }
    ComposedSheet sheet;
    if (request.format.layout == Layout::gba) {
        sheet = composeGbaSheet(loadGba(request.group, request.sprite, request.format, request.source),
                                request.mirror);
    } else {
        const WscSheetFiles wsc = loadWscSheet(request.group);
        const GroupFormat format = shownSheetFormat(request.group, wsc, request.format, request.source);
        checkTableShape(wsc, request.sprite);
        sheet = composeWscSheet(wsc, format, request.mirror);
    }
    writePng(request.output, enlarge(drawSheet(sheet), request.scale));
}

SheetVerdict compareSheetFiles(const SheetCompareRequest& request)
{
    const SpriteOption& sprite = request.sprite;
    refuseDescribedAsGba(request.gbaGroup, "--compare, which reads its first group as gba,");
    const GbaSheet gba = loadGba(request.gbaGroup, sprite, request.gbaFormat, request.source);
    const WscSheetFiles wsc = loadWscSheet(request.wscGroup);
    // Files that are not what the description says are told by the comparison, with what each is.
    const GroupFormat wscFormat = describedSheet(request.wscGroup, wsc, request.wscFormat, request.source).format;
    SheetComparison result;
    try {
        checkTableShape(wsc, sprite);
        result = compareSheets(composeGbaSheet(gba), composeWscSheet(wsc, wscFormat));
    } catch (const ToolError& error) {
        return {0, "tileview: " + std::string(error.what()) + "\n" + sheetFilesReport(gba, wsc, wscFormat), {}};
    }
    if (!result.same() && request.colourChangeAsked && result.shapes.empty() && result.onlyColoursDiffer)
        return {result.frames, {}, result.colourChange};
    if (!result.same())
        return {result.frames, sheetDifference(request, result) + sheetFilesReport(gba, wsc, wscFormat), {}};
    return {result.frames, {}, {}};
}

} // namespace tileport
