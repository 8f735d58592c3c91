#include "outputs/conversion.hpp"

#include "convert/background.hpp"
#include "error/toolError.hpp"
#include "outputs/description.hpp"
#include "outputs/distinctOutput.hpp"
#include "outputs/requestHeader.hpp"
#include "outputs/sharedTileOutputs.hpp"
#include "outputs/sheetOutputs.hpp"
#include "rewrite/platform.hpp"
#include "sources/description.hpp"
#include "sources/groupFiles.hpp"
#include "sources/spriteItem.hpp"

#include <array>
#include <cerrno>
#include <limits>
#include <span>

namespace tileport {

namespace {

constexpr std::array<const char*, 3> suffixes{".map", ".raw", ".pal"};

// The background's three files, converted in memory.
ConvOutputs backgroundOutputs(const ConversionRequest& request, const std::vector<std::string>& names)
{
    // Up to 1024 tiles of 64 bytes, and a palette file of largestPaletteFileBytes: a file past
    // that is refused by its size, only its start read.
    const GroupFiles inputs =
        loadWholeGroup(request.gbaGroup, request.compressed, std::size_t{1024} * eightBitTileBytes,
                       largestPaletteFileBytes, request.paletteFrom);
    auto fileOf = [](const LoadedFile& file) { return BackgroundFile{file.name, file.bytes, file.size}; };
    const BackgroundOptions background = withHeader(request, inputs);
    ConvertedBackground converted = convertBackground(fileOf(inputs.map), fileOf(inputs.tiles),
                                                      fileOf(inputs.palettes), background);
    if (!converted.ok())
        throw ToolError(converted.error);
    MapShape shape = background.shape;
    // An affine map's width is told by its size: the description gives the square it makes.
    if (background.affine && !background.widthGiven)
        shape.widthCells = 0;
    const GroupDescription description =
        describeBackground({symbolPrefix(request.wscGroup), shape, background.tileBase, background.paletteBase,
                            background.tiles == TileLayout::planar},
                           converted.map, converted.tiles, converted.palettes);
    std::string report;
    if (converted.colourChange.pixels != 0)
        report = "tileconv: " + colourChangeText(converted.colourChange) + "\n";
    return {{{names[0], std::move(converted.map)}, {names[1], std::move(converted.tiles)},
             {names[2], std::move(converted.palettes)}},
            std::move(report),
            description,
            std::nullopt};
}

ConvOutputs checkedOutputs(const ConversionRequest& request)
{
    // Nothing tileconv wrote is a Game Boy Advance source.
    refuseTileconvOutput(request.gbaGroup);
    if (!request.paletteFrom.empty())
        refuseTileconvPalette(request.paletteFrom);
    const std::optional<std::vector<std::string>> maps = sharedTileMaps(request.gbaGroup);
    if (maps && request.sprite)
        throw ToolError("--sprite converts one sheet: " + request.gbaGroup + " names several");
    // A description is of one group's three files: maps converted together are written without.
    if (maps && request.format != DataFormat::none)
        throw ToolError("--format writes the data beside a group's description, which maps converted together "
                        "have none of");
    std::vector<std::string> outputNames =
        request.sprite ? sheetOutputNames(request.wscGroup)
        : maps         ? sharedTileOutputNames(request.wscGroup, *maps)
                       : std::vector<std::string>{request.wscGroup + suffixes[0], request.wscGroup + suffixes[1],
                                                  request.wscGroup + suffixes[2]};
    if (!maps)
        for (std::string& name : descriptionNames(request.wscGroup, request.format))
            outputNames.push_back(std::move(name));
    for (std::size_t i = 0; i < outputNames.size(); ++i) {
        const std::string& output = outputNames[i];
        refuseOutputAmongInputs(output, request.gbaGroup);
        if (!request.paletteFrom.empty())
            refuseOutputAmongFiles(output, std::vector<std::string>{paletteFileName(request.paletteFrom)});
        // GROUP.h, a description, may be the name of the item header the frames are read from.
        if (request.sprite && request.sprite->frame == SheetFrame::itemHeader)
            refuseOutputAmongFiles(output, std::vector<std::string>{spriteItemHeaderOf(request.gbaGroup)});
        refuseOutputAmongEarlier(outputNames, i);
        // Found only at its write, a folder would leave the outputs before it new.
        platform::FileStatus status;
        if (platform::statusOfName(output, status).ok() && status.kind == platform::Kind::folder)
            throw ToolError("cannot write " + output + ": " + platform::errorText(EISDIR));
    }
    return request.sprite ? sheetOutputs(request)
           : maps         ? sharedTileOutputs(request, *maps)
                          : backgroundOutputs(request, outputNames);
}

// The group's files: the converted ones, then what describes them (maps converted together have
// no description).
std::vector<ItemFile> groupFilesOf(const ConversionRequest& request, ConvOutputs outputs)
{
    std::vector<DescriptionFile> described;
    if (!sharedTileMaps(request.gbaGroup)) {
        const std::array<std::span<const std::uint8_t>, 3> data{outputs.files[0].bytes, outputs.files[1].bytes,
                                                                outputs.files[2].bytes};
        described = descriptionFiles(request.wscGroup, outputs.description, request.format, data);
    }
    std::vector<ItemFile> files = std::move(outputs.files);
    for (const DescriptionFile& file : described)
        files.push_back({file.name, std::vector<std::uint8_t>(file.text.begin(), file.text.end())});
    return files;
}

} // namespace

ConvertedGroup convertGroup(const ConversionRequest& request)
{
    ConvOutputs outputs = checkedOutputs(request);
    std::string report = std::move(outputs.report);
    std::optional<SheetPlacement> placement = std::move(outputs.placement);
    return {groupFilesOf(request, std::move(outputs)), std::move(report), std::move(placement)};
}

} // namespace tileport
