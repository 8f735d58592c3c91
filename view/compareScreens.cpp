#include "view/compareScreens.hpp"

#include "convert/layout.hpp"
#include "view/render.hpp"
#include "view/viewError.hpp"

namespace tileport {

namespace {

bool sameCell(const Picture& gba, const Picture& wsc, std::size_t column, std::size_t row)
{
    for (std::size_t y = row * tileSide; y < (row + 1) * tileSide; ++y) {
        const std::size_t from = 3 * (y * gba.width + column * tileSide);
        for (std::size_t i = from; i < from + 3 * tileSide; ++i)
            if (reduceToWscBits(gba.rgb[i]) != reduceToWscBits(wsc.rgb[i]))
                return false;
    }
    return true;
}

std::string flipName(const MapCell& cell)
{
    if (cell.flipHorizontal)
        return cell.flipVertical ? "both" : "horizontal";
    return cell.flipVertical ? "vertical" : "none";
}

std::string against(const std::string& part, const std::string& gba, const std::string& wsc)
{
    return part + " (" + gba + " against " + wsc + ")";
}

bool sameTilePixels(const GroupFiles& gba, const GroupFiles& wsc, const MapCell& a, const MapCell& b)
{
    for (int y = 0; y < tileSide; ++y)
        for (int x = 0; x < tileSide; ++x)
            if (tilePixelAt(gba, Layout::gba, a.tile, x, y) != tilePixelAt(wsc, Layout::wsc, b.tile, x, y))
                return false;
    return true;
}

bool samePaletteColours(const GroupFiles& gba, const GroupFiles& wsc, const MapCell& a, const MapCell& b)
{
    for (std::size_t i = 0; i < coloursPerPalette; ++i) {
        const ColourChannels c = screenColourAt(gba, Layout::gba, a.palette, i);
        const ColourChannels d = screenColourAt(wsc, Layout::wsc, b.palette, i);
        if (reduceToWscBits(c.red) != reduceToWscBits(d.red) || reduceToWscBits(c.green) != reduceToWscBits(d.green) ||
            reduceToWscBits(c.blue) != reduceToWscBits(d.blue))
            return false;
    }
    return true;
}

// The map entry's fields, then the tile and palette they name, as each group draws them.
std::vector<std::string> partsThatDiffer(const GroupFiles& gba, const GroupFiles& wsc, std::size_t index,
                                         std::size_t widthCells)
{
    const MapCell a = readScreenCell(gba, Layout::gba, index, widthCells);
    const MapCell b = readScreenCell(wsc, Layout::wsc, index, widthCells);
    std::vector<std::string> parts;
    if (a.tile != b.tile)
        parts.push_back(against("tile number", std::to_string(a.tile), std::to_string(b.tile)));
    if (a.palette != b.palette)
        parts.push_back(against("palette number", std::to_string(a.palette), std::to_string(b.palette)));
    if (a.flipHorizontal != b.flipHorizontal || a.flipVertical != b.flipVertical)
        parts.push_back(against("flips", flipName(a), flipName(b)));
    if (!sameTilePixels(gba, wsc, a, b))
        parts.emplace_back("tile pixels");
    if (!samePaletteColours(gba, wsc, a, b))
        parts.emplace_back("palette colours");
    return parts;
}

} // namespace

ScreenComparison compareScreens(const GroupFiles& gba, const GroupFiles& wsc, std::size_t widthCells)
{
    const Picture gbaScreen = drawScreen(gba, Layout::gba, widthCells);
    const Picture wscScreen = drawScreen(wsc, Layout::wsc, widthCells);
    const std::size_t rows = gbaScreen.height / tileSide;
    if (wscScreen.height != gbaScreen.height)
        throw ViewError(gba.map.name + " holds " + std::to_string(rows * widthCells) + " entries, but " +
                        wsc.map.name + " holds " + std::to_string(wscScreen.height / tileSide * widthCells) +
                        ": the two cannot show the same screen");
    ScreenComparison comparison;
    comparison.cells = rows * widthCells;
    for (std::size_t index = 0; index < comparison.cells; ++index) {
        if (sameCell(gbaScreen, wscScreen, index % widthCells, index / widthCells))
            continue;
        if (comparison.differingCells++ == 0)
            comparison.firstDifference = index;
    }
    if (comparison.differingCells > 0)
        comparison.partsThatDiffer = partsThatDiffer(gba, wsc, comparison.firstDifference, widthCells);
    return comparison;
}

} // namespace tileport
