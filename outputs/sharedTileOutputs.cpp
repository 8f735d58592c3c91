#include "outputs/sharedTileOutputs.hpp"

#include "convert/sharedTileSet.hpp"
#include "error/toolError.hpp"
#include "sources/arraySource.hpp"
#include "sources/groupFiles.hpp"
#include "outputs/requestHeader.hpp"

#include <limits>

namespace tileport {

std::optional<std::vector<std::string>> sharedTileMaps(const std::string& gbaGroup)
{
    const auto source = arraySourceName(gbaGroup);
    if (!source || source->background.find(',') == std::string::npos)
        return std::nullopt;
    std::vector<std::string> maps;
    const std::string& list = source->background;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        maps.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return maps;
}

std::vector<std::string> sharedTileOutputNames(const std::string& wscGroup, const std::vector<std::string>& maps)
{
    std::vector<std::string> names{wscGroup + ".raw", wscGroup + ".pal"};
    for (const std::string& map : maps)
        names.push_back(wscGroup + "_" + map + ".map");
    return names;
}

ConvOutputs sharedTileOutputs(const ConversionRequest& request, const std::vector<std::string>& maps)
{
    const std::string file = arraySourceName(request.gbaGroup)->file;
    std::vector<GroupFiles> groups;
    for (const std::string& map : maps) {
        if (map.empty())
            throw ToolError(request.gbaGroup + " names an empty map: FILE:A,B,... names each map once");
        for (const GroupFiles& earlier : groups)
            if (earlier.map.name == file + ":" + map + "Map")
                throw ToolError(request.gbaGroup + " names " + map + " twice");
        groups.push_back(loadWholeGroup(file + ":" + map, request.compressed, std::size_t{1024} * eightBitTileBytes,
                                        largestPaletteFileBytes, request.paletteFrom));
        const GroupFiles& first = groups.front();
        const GroupFiles& last = groups.back();
        for (const bool tiles : {true, false}) {
            const std::string& taken = (tiles ? last.tiles : last.palettes).name;
            const std::string& shared = (tiles ? first.tiles : first.palettes).name;
            if (taken != shared)
                throw ToolError(last.map.name + " takes the " + (tiles ? "tiles " : "palette ") + taken + ", not " +
                                shared + " as " + first.map.name + " does: maps converted together share one tile " +
                                "set and palette");
        }
    }
    std::vector<SharedMap> shared;
    for (const GroupFiles& group : groups)
        shared.push_back({{group.map.name, group.map.bytes, group.map.size}, withHeader(request, group)});
    const GroupFiles& first = groups.front();
    ConvertedTileSet converted =
        convertSharedTileSet(shared, {first.tiles.name, first.tiles.bytes, first.tiles.size},
                             {first.palettes.name, first.palettes.bytes, first.palettes.size});
    if (!converted.ok())
        throw ToolError(converted.error);
    const std::vector<std::string> names = sharedTileOutputNames(request.wscGroup, maps);
    ConvOutputs outputs;
    outputs.files = {{names[0], std::move(converted.tiles)}, {names[1], std::move(converted.palettes)}};
    for (std::size_t i = 0; i < maps.size(); ++i)
        outputs.files.push_back({names[i + 2], std::move(converted.maps[i])});
    return outputs;
}

} // namespace tileport
