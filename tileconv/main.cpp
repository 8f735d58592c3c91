#include "convert/background.hpp"
#include "rewrite/platform.hpp"
#include "startup/startup.hpp"
#include "tileconv/headerDefaults.hpp"
#include "tileconv/options.hpp"
#include "tileconv/sharedTileOutputs.hpp"
#include "tileconv/sheetOutputs.hpp"
#include "outputs/buildBatch.hpp"
#include "outputs/description.hpp"
#include "outputs/distinctOutput.hpp"
#include "sources/description.hpp"
#include "sources/groupFiles.hpp"
#include "outputs/outputFile.hpp"
#include "run/programOutput.hpp"
#include "run/programRun.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace tileport {

namespace {

constexpr std::array<const char*, 3> suffixes{".map", ".raw", ".pal"};

// The background's three files, converted in memory.
ConvOutputs backgroundOutputs(const ConvOptions& options, const std::vector<std::string>& names)
{
    // Up to 1024 tiles of 64 bytes, and a palette file of largestPaletteFileBytes: a file past
    // that is refused by its size, only its start read.
    const GroupFiles inputs =
        loadWholeGroup(options.gbaGroup, options.compressed, std::size_t{1024} * eightBitTileBytes,
                       largestPaletteFileBytes, options.paletteFrom);
    auto fileOf = [](const LoadedFile& file) { return BackgroundFile{file.name, file.bytes, file.size}; };
    const BackgroundOptions background = withHeader(options, inputs);
    ConvertedBackground converted = convertBackground(fileOf(inputs.map), fileOf(inputs.tiles),
                                                      fileOf(inputs.palettes), background);
    if (!converted.ok())
        throw ToolError(converted.error);
    MapShape shape = background.shape;
    // An affine map's width is told by its size: the description gives the square it makes.
    if (background.affine && !background.widthGiven)
        shape.widthCells = 0;
    const GroupDescription description =
        describeBackground({symbolPrefix(options.wscGroup), shape, background.tileBase, background.paletteBase,
                            background.tiles == TileLayout::planar},
                           converted.map, converted.tiles, converted.palettes);
    std::string report;
    if (converted.colourChange.pixels != 0)
        report = "tileconv: " + colourChangeText(converted.colourChange) + "\n";
    return {{{names[0], std::move(converted.map)}, {names[1], std::move(converted.tiles)},
             {names[2], std::move(converted.palettes)}},
            std::move(report),
            description};
}

// Everything is read and converted, and every output name checked, before the first write.
ConvOutputs checkedOutputs(const ConvOptions& options)
{
    // Nothing tileconv wrote is a Game Boy Advance source.
    refuseTileconvOutput(options.gbaGroup);
    if (!options.paletteFrom.empty())
        refuseTileconvPalette(options.paletteFrom);
    const std::optional<std::vector<std::string>> maps = sharedTileMaps(options.gbaGroup);
    if (maps && options.sprite)
        throw ToolError("--sprite converts one sheet: " + options.gbaGroup + " names several");
    // A description is of one group's three files: maps converted together are written without.
    if (maps && options.format != DataFormat::none)
        throw ToolError("--format writes the data beside a group's description, which maps converted together "
                        "have none of");
    std::vector<std::string> outputNames =
        options.sprite ? sheetOutputNames(options.wscGroup)
        : maps         ? sharedTileOutputNames(options.wscGroup, *maps)
                       : std::vector<std::string>{options.wscGroup + suffixes[0], options.wscGroup + suffixes[1],
                                                  options.wscGroup + suffixes[2]};
    if (!maps)
        for (std::string& name : descriptionNames(options.wscGroup, options.format))
            outputNames.push_back(std::move(name));
    for (std::size_t i = 0; i < outputNames.size(); ++i) {
        const std::string& output = outputNames[i];
        refuseOutputAmongInputs(output, options.gbaGroup);
        if (!options.paletteFrom.empty())
            refuseOutputAmongFiles(output, std::vector<std::string>{paletteFileName(options.paletteFrom)});
        refuseOutputAmongEarlier(outputNames, i);
        // Found only at its write, a folder would leave the outputs before it new.
        platform::FileStatus status;
        if (platform::statusOfName(output, status).ok() && status.kind == platform::Kind::folder)
            throw ToolError("cannot write " + output + ": " + platform::errorText(EISDIR));
    }
    return options.sprite ? sheetOutputs(options)
           : maps         ? sharedTileOutputs(options, *maps)
                          : backgroundOutputs(options, outputNames);
}

// The group's files: the converted ones, then what describes them (maps converted together have
// no description).
std::vector<ItemFile> groupFilesOf(const ConvOptions& options, ConvOutputs outputs)
{
    std::vector<DescriptionFile> described;
    if (!sharedTileMaps(options.gbaGroup)) {
        const std::array<std::span<const std::uint8_t>, 3> data{outputs.files[0].bytes, outputs.files[1].bytes,
                                                                outputs.files[2].bytes};
        described = descriptionFiles(options.wscGroup, outputs.description, options.format, data);
    }
    std::vector<ItemFile> files;
    for (NamedOutput& output : outputs.files)
        files.push_back({std::move(output.name), std::move(output.bytes)});
    for (const DescriptionFile& file : described)
        files.push_back({file.name, std::vector<std::uint8_t>(file.text.begin(), file.text.end())});
    return files;
}

int convert(const ConvOptions& options)
{
    ConvOutputs outputs = checkedOutputs(options);
    const std::string report = std::move(outputs.report);
    const std::vector<ItemFile> written = groupFilesOf(options, std::move(outputs));
    std::vector<OutputFile> files;
    for (const ItemFile& file : written)
        files.push_back(OutputFile{file.name, file.bytes});
    writeOutputGroup(files, options.wscGroup + ".lock", ".tileconv-");
    say(stdout, report);
    return 0;
}

// An item's options are those its own command line would give, so that it is converted as that run would.
ConvOptions itemOptions(const ConvOptions& build, const BuildItem& item, const std::string& group)
{
    std::vector<const char*> arguments{"--tiles", build.background.tiles == TileLayout::planar ? "planar" : "packed"};
    if (build.format != DataFormat::none)
        arguments.insert(arguments.end(), {"--format", build.format == DataFormat::c ? "c" : "asm"});
    if (item.kind == BuildItem::Kind::sheet)
        arguments.insert(arguments.end(), {"--sprite", item.itemHeader ? "item" : "2d"});
    arguments.insert(arguments.end(), {"--", item.source.c_str(), group.c_str()});
    ConvCommand command = readConvOptions(arguments);
    if (const auto* error = std::get_if<ConvUsageError>(&command))
        throw ToolError(error->message);
    const ConvOptions& options = std::get<ConvOptions>(command);
    if (options.build)
        throw ToolError(item.source + " is a folder, not a group of files");
    return options;
}

// Status 3 when an item was refused, the others written.
int convertFolder(const ConvOptions& options)
{
    const BuildSummary summary =
        convertBuild(options.sources, options.wscGroup, [&](const BuildItem& item, const std::string& group) {
            const ConvOptions one = itemOptions(options, item, group);
            return groupFilesOf(one, checkedOutputs(one));
        });
    say(stdout, summary.text);
    if (summary.refused == 0)
        return flushed("tileconv", 0);
    say(stderr, "tileconv: " + std::to_string(summary.refused) + " of " +
                    std::to_string(summary.refused + summary.converted) + " items refused; the others are written\n");
    return flushed("tileconv", 3);
}

} // namespace

} // namespace tileport

int main(int argc, char* argv[])
{
    using namespace tileport;
    const Utf8Arguments arguments = startProgram(argc, argv);
    const std::span<const char* const> all = arguments.all();
    const ProgramText text{"tileconv", all.empty() ? "tileconv" : all.front(), convHelp, TILECONV_VERSION};
    const ConvCommand command = readConvOptions(all.empty() ? all : all.subspan(1));
    if (const std::optional<int> answered = answerWithoutWork<ConvHelp, ConvVersion, ConvUsageError>(command, text))
        return *answered;
    const ConvOptions& options = std::get<ConvOptions>(command);
    return flushed(text.program, reportingErrors(text.program, "the conversion", [&] {
                       return options.build ? convertFolder(options) : convert(options);
                   }));
}
