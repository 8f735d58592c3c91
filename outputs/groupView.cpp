#include "outputs/groupView.hpp"

#include "screen/compareScreens.hpp"
#include "screen/conversionCount.hpp"
#include "screen/descriptionInfo.hpp"
#include "outputs/distinctOutput.hpp"
#include "screen/eightBitNote.hpp"
#include "sources/description.hpp"
#include "sources/groupFiles.hpp"
#include "screen/groupInfo.hpp"
#include "sources/headerDefaults.hpp"
#include "outputs/sheetView.hpp"
#include "outputs/outputFile.hpp"
#include "outputs/pngFile.hpp"
#include "screen/readingHint.hpp"
#include "run/programOutput.hpp"
#include "screen/render.hpp"
#include "outputs/romImage.hpp"
#include "error/toolError.hpp"
#include "screen/widthNote.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tileport {

namespace {

// When the files cannot be drawn in the layout given but can in the other, a line that says so.
std::string layoutAdvice(const std::string& group, const GroupFiles& files, const GroupFormat& format,
                         const MapShape& shape)
{
    if (!isPlain(format))
        return {};
    const Layout layout = format.layout;
    const Layout other = layout == Layout::gba ? Layout::wsc : Layout::gba;
    try {
        static_cast<void>(drawableCells(files, format, shape));
        checkCells(files, GroupFormat{other}, shape);
    } catch (const ToolError&) {
        return {};
    }
    try {
        checkCells(files, format, shape);
    } catch (const ToolError&) {
        return "tileview: --layout " + std::string(other == Layout::gba ? "gba" : "wsc") + " would draw " + group +
               (other == Layout::gba ? ": are its files not converted yet?\n" : ": are its files converted already?\n");
    }
    return {};
}

void drawOrWrite(const ViewOptions& options, const GroupFiles& files, const GroupFormat& format, const MapShape& shape)
{
    if (options.rom) {
        writeOutputFile(options.output, buildRomImage(files, format, shape));
        return;
    }
    const IndexZero indexZero = options.backdrop ? IndexZero::backdrop : IndexZero::cellPalette;
    // At scale 1 the drawn picture is not copied; at any scale it is freed before encoding.
    Picture picture = drawScreen(files, format, shape, indexZero);
    picture = enlarge(std::move(picture), options.scale);
    writePng(options.output, picture);
}

// An array source's header may say 8-bit tiles, so all that entries can name of them is kept.
std::size_t tileBytesRead(const std::string& group, const GroupFormat& format)
{
    return isArraySource(group) ? eightBitTileBytes : tileBytesOf(format);
}

} // namespace

int drawGroup(const ViewOptions& options)
{
    if (options.sprite) {
        writeSheetPicture({options.group, options.output, options.format, options.source, *options.sprite,
                           options.mirror, options.scale, options.rom, options.background});
        return 0;
    }
    refuseOutputAmongInputs(options.output, options.group);
    if (!options.source.palette.empty())
        refuseOutputAmongFiles(options.output, std::vector<std::string>{paletteFileName(options.source.palette)});
    const GroupFiles files = loadGroup(options.group, tileBytesRead(options.group, options.format),
                                       options.source.compressed, options.source.palette);
    const auto [format, shape] = describedFormat(
        options.group, files, formatWithHeader(options.format, options.shape, options.source, files), options.source);
    const std::string note = eightBitNote(options.group, files, format);
    // An affine map's size tells its width.
    if (!format.affine)
        say(stderr, widthNote(shape, files.map.name, files.map.size));
    try {
        drawOrWrite(options, files, format, affineShape(files.map, shape));
    } catch (const ToolError& error) {
        say(stderr, "tileview: " + std::string(error.what()) + "\n" + layoutAdvice(options.group, files, format, shape) +
                        fittingReadingHint(files, format, shape) + note);
        return 1;
    }
    say(stderr, note);
    return 0;
}

int describeGroup(const InfoOptions& options)
{
    const GroupFiles files = loadGroup(options.group, tileBytesRead(options.group, GroupFormat{}),
                                       options.source.compressed, options.source.palette);
    const auto [format, shape] = formatWithHeader(GroupFormat{}, options.shape, options.source, files);
    const DescribedGroup described =
        readDescribed(options.group, files, {options.wscFormat, shape}, options.source);
    std::string notASource;
    try {
        refuseTileconvOutput(options.group);
    } catch (const ToolError& refused) {
        notASource = refused.what();
    }
    say(stdout, groupInfo(files, format, described.read.shape, described.read.format, notASource) +
                    descriptionInfo(described));
    return 0;
}

namespace {

// How many cells differ, the first of them, and what disagrees in it.
std::string differenceReport(const CompareOptions& options, const MapShape& shape, const ScreenComparison& result)
{
    std::string report = "tileview: " + options.wscGroup + ": " + std::to_string(result.differingCells) + " of " +
                         std::to_string(result.cells) + " cells differ; first at " +
                         cellName(shape, result.firstDifference) + "\n";
    if (result.partsThatDiffer.empty())
        return report;
    report += "tileview: " + shortCellName(shape, result.firstDifference) + " differs in ";
    for (std::size_t i = 0; i < result.partsThatDiffer.size(); ++i)
        report += (i == 0 ? "" : ", ") + result.partsThatDiffer[i];
    return report + "\n";
}

// Only three files of each side, GROUP.map, .raw and .pal, can be each other's conversions.
std::string conversionReportOf(const CompareOptions& options)
{
    const CompressedFiles& compressed = options.source.compressed;
    const auto threeFiles = [](const std::string& group) { return groupFileNames(group).front() == group + ".map"; };
    if (!threeFiles(options.gbaGroup) || !threeFiles(options.wscGroup) || !options.source.palette.empty() ||
        compressed.map || compressed.tiles || compressed.palettes)
        return {};
    return conversionReport(options.gbaGroup, options.wscGroup);
}

// 0 when every frame shows the same, 1 when any differs or either sheet cannot be drawn.
int compareSprites(const CompareOptions& options)
{
    const SheetVerdict verdict = compareSheetFiles(
        {options.gbaGroup, options.wscGroup, options.gbaFormat, options.wscFormat, options.source, *options.sprite,
         options.colourChangeAsked});
    if (!verdict.difference.empty()) {
        say(stderr, verdict.difference);
        return 1;
    }
    if (verdict.colourChange.pixels != 0) {
        say(stdout, "tileview: " + options.wscGroup + ": " + colourChangeText(verdict.colourChange) + "\n");
        return 0;
    }
    if (options.verbose)
        say(stdout, options.gbaGroup + " and " + options.wscGroup + " show the same frames (" +
                        std::to_string(verdict.frames) + ")\n");
    return 0;
}

} // namespace

int compareGroups(const CompareOptions& options)
{
    if (options.sprite)
        return compareSprites(options);
    const GroupFiles gba = loadGroup(options.gbaGroup, tileBytesRead(options.gbaGroup, options.gbaFormat),
                                     options.source.compressed, options.source.palette);
    const GroupFiles wsc = loadGroup(options.wscGroup, tileBytesRead(options.wscGroup, options.wscFormat),
                                     options.source.compressed);
    const ReadFormat gbaRead = formatWithHeader(options.gbaFormat, options.shape, options.source, gba);
    refuseDescribedAsGba(options.gbaGroup, "--compare, which reads its first group as gba,");
    const ReadFormat wscRead = describedFormat(
        options.wscGroup, wsc, formatWithHeader(options.wscFormat, options.shape, options.source, wsc), options.source);
    const GroupFormat& gbaFormat = gbaRead.format;
    const GroupFormat& wscFormat = wscRead.format;
    const MapShape given = gba.header ? gbaRead.shape : wscRead.shape;
    const std::string note = eightBitNote(options.gbaGroup, gba, gbaFormat);
    // Only tileport's own conversion can be told by how many times it was made.
    const bool tileportFiles = isPlain(gbaFormat) && isPlain(wscFormat);
    ScreenComparison result;
    MapShape shape = given;
    // Why they differ, then what might tell them apart: the reading, each file's conversions, the width.
    const auto failed = [&](const std::string& why) {
        say(stderr, why + agreeingReadingHint(gba, gbaFormat, wsc, wscFormat, shape));
        if (tileportFiles)
            say(stderr, conversionReportOf(options));
        if (!gbaFormat.affine)
            say(stderr, widthNote(given, gba.map.name, gba.map.size));
        say(stderr, note);
        return 1;
    };
    try {
        shape = affineShape(gba.map, given);
        result = compareScreens(gba, gbaFormat, wsc, wscFormat, shape);
    } catch (const ToolError& error) {
        return failed("tileview: " + std::string(error.what()) + "\n");
    }
    // Colours merged as asked are what the conversion was to do: told as tileconv tells them.
    if (result.differingCells != 0 && options.colourChangeAsked && result.colourChange.pixels != 0) {
        say(stdout, "tileview: " + options.wscGroup + ": " + colourChangeText(result.colourChange) + "\n");
        return 0;
    }
    // Screens that are the same are the same at any width.
    if (result.differingCells != 0)
        return failed(differenceReport(options, shape, result));
    say(stderr, note);
    if (options.verbose)
        say(stdout, options.gbaGroup + " and " + options.wscGroup + " show the same screen (" +
                        std::to_string(result.cells) + " cells)\n");
    return 0;
}

} // namespace tileport
