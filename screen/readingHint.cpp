#include "screen/readingHint.hpp"

#include "error/toolError.hpp"
#include "screen/compareScreens.hpp"
#include "screen/render.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace tileport {

namespace {

// The readings to try, fewest changes first: the other tile layout, and bases at the lowest
// tile and palette the map names, the tile base rounded down as far as it can be.
std::vector<GroupFormat> otherReadings(const GroupFiles& files, const GroupFormat& format, const MapShape& shape)
{
    std::vector<GroupFormat> readings;
    if (format.layout != Layout::wsc || format.eightBit || format.affine || shape.widthCells == 0)
        return readings;
    const std::size_t entries = files.map.bytes.size() / bytesPerWord;
    if (entries == 0)
        return readings;
    std::size_t lowestTile = largestTileBase;
    std::size_t lowestPalette = largestPaletteBase;
    for (std::size_t i = 0; i < entries; ++i) {
        const MapCell cell = formatMapEntry(GroupFormat{Layout::wsc}, files.map.bytes.data(), i);
        lowestTile = std::min<std::size_t>(lowestTile, cell.tile);
        lowestPalette = std::min<std::size_t>(lowestPalette, cell.palette);
    }
    std::vector<std::size_t> tileBases{format.tileBase};
    if (format.tileBase == 0)
        for (const std::size_t round : {512, 256, 128, 64, 32, 16, 8, 1})
            if (const std::size_t base = lowestTile / round * round;
                base != 0 && std::find(tileBases.begin(), tileBases.end(), base) == tileBases.end())
                tileBases.push_back(base);
    std::vector<std::size_t> paletteBases{format.paletteBase};
    if (format.paletteBase == 0 && lowestPalette != 0)
        paletteBases.push_back(lowestPalette);
    for (int changes = 1; changes <= 3; ++changes)
        for (const bool planar : {format.planar, !format.planar})
            for (const std::size_t tileBase : tileBases)
                for (const std::size_t paletteBase : paletteBases) {
                    const int made = (planar != format.planar) + (tileBase != format.tileBase) +
                                     (paletteBase != format.paletteBase);
                    if (made != changes)
                        continue;
                    GroupFormat reading = format;
                    reading.planar = planar;
                    reading.tileBase = tileBase;
                    reading.paletteBase = paletteBase;
                    readings.push_back(reading);
                }
    return readings;
}

std::string hintFor(const GroupFormat& given, const GroupFormat& reading)
{
    std::string options;
    if (reading.planar != given.planar)
        options += reading.planar ? " --tiles planar" : " --tiles packed";
    if (reading.tileBase != given.tileBase)
        options += " --tile-base " + std::to_string(reading.tileBase);
    if (reading.paletteBase != given.paletteBase)
        options += " --palette-base " + std::to_string(reading.paletteBase);
    return "tileview: (read with" + options + "?)\n";
}

std::string firstHint(const GroupFiles& files, const GroupFormat& format, const MapShape& shape,
                      const std::function<bool(const GroupFormat&)>& holds)
{
    // A shape of width 0 is an affine map's whose size told none.
    for (const GroupFormat& reading : otherReadings(files, format, shape)) {
        try {
            if (holds(reading))
                return hintFor(format, reading);
        } catch (const ToolError&) {
        }
    }
    return {};
}

} // namespace

std::string fittingReadingHint(const GroupFiles& files, const GroupFormat& format, const MapShape& shape)
{
    // The tile layout changes no number: only a base can make them fit.
    return firstHint(files, format, shape, [&](const GroupFormat& reading) {
        if (reading.planar != format.planar)
            return false;
        checkCells(files, reading, shape);
        return true;
    });
}

std::string agreeingReadingHint(const GroupFiles& gba, const GroupFormat& gbaFormat, const GroupFiles& wsc,
                                const GroupFormat& wscFormat, const MapShape& shape)
{
    return firstHint(wsc, wscFormat, shape, [&](const GroupFormat& reading) {
        return compareScreens(gba, gbaFormat, wsc, reading, shape).differingCells == 0;
    });
}

} // namespace tileport
