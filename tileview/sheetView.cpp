#include "tileview/sheetView.hpp"

#include "error/toolError.hpp"
#include "outputs/distinctOutput.hpp"
#include "outputs/pngFile.hpp"
#include "run/programOutput.hpp"
#include "screen/compareSheets.hpp"
#include "screen/spriteRender.hpp"
#include "sources/sheetFiles.hpp"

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

std::string sheetDifference(const CompareOptions& options, const SheetComparison& result)
{
    if (!result.shapes.empty())
        return "tileview: " + options.gbaGroup + " and " + options.wscGroup + " hold different sheets: " +
               result.shapes + "\n";
    return "tileview: " + options.wscGroup + ": " + std::to_string(result.differingFrames) + " of " +
           std::to_string(result.frames) + " frames differ; first frame " + std::to_string(result.firstFrame) +
           ", piece at x " + std::to_string(result.pieceX) + ", y " + std::to_string(result.pieceY) + "\n";
}

} // namespace

int drawSheetPicture(const ViewOptions& options)
{
    refuseOutputAmongInputs(options.output, options.group);
    ComposedSheet sheet;
    if (options.format.layout == Layout::gba) {
        sheet = composeGbaSheet(loadGba(options.group, *options.sprite, options.format, options.source),
                                options.mirror);
    } else {
        const WscSheetFiles wsc = loadWscSheet(options.group);
        checkTableShape(wsc, *options.sprite);
        sheet = composeWscSheet(wsc, options.format, options.mirror);
    }
    writePng(options.output, enlarge(drawSheet(sheet), options.scale));
    return 0;
}

int compareSheetFiles(const CompareOptions& options)
{
    const SpriteOption& sprite = *options.sprite;
    const GbaSheet gba = loadGba(options.gbaGroup, sprite, options.gbaFormat, options.source);
    const WscSheetFiles wsc = loadWscSheet(options.wscGroup);
    SheetComparison result;
    try {
        checkTableShape(wsc, sprite);
        result = compareSheets(composeGbaSheet(gba), composeWscSheet(wsc, options.wscFormat));
    } catch (const ToolError& error) {
        say(stderr, "tileview: " + std::string(error.what()) + "\n" + sheetFilesReport(gba, wsc, options.wscFormat));
        return 1;
    }
    if (!result.same()) {
        say(stderr, sheetDifference(options, result) + sheetFilesReport(gba, wsc, options.wscFormat));
        return 1;
    }
    if (options.verbose)
        say(stdout, options.gbaGroup + " and " + options.wscGroup + " show the same frames (" +
                        std::to_string(result.frames) + ")\n");
    return 0;
}

} // namespace tileport
