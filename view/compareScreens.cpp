#include "view/compareScreens.hpp"

#include "convert/layout.hpp"
#include "view/render.hpp"
#include "view/viewError.hpp"

namespace tileport {

namespace {

// Cell index of each group drawn into a picture of one cell, and the two compared.
bool sameCell(const GroupFiles& gba, const GroupFiles& wsc, std::size_t index, const MapShape& shape,
              Picture& gbaCell, Picture& wscCell)
{
    drawCell(gba, Layout::gba, IndexZero::cellPalette, readScreenCell(gba, Layout::gba, index, shape), 0, 0,
             gbaCell);
    drawCell(wsc, Layout::wsc, IndexZero::cellPalette, readScreenCell(wsc, Layout::wsc, index, shape), 0, 0,
             wscCell);
    for (std::size_t i = 0; i < gbaCell.rgb.size(); ++i)
        if (reduceToWscBits(gbaCell.rgb[i]) != reduceToWscBits(wscCell.rgb[i]))
            return false;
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
                                         const MapShape& shape)
{
    const MapCell a = readScreenCell(gba, Layout::gba, index, shape);
    const MapCell b = readScreenCell(wsc, Layout::wsc, index, shape);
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

ScreenComparison compareScreens(const GroupFiles& gba, const GroupFiles& wsc, const MapShape& shape)
{
    // Each group checked whole, as drawing it would, but drawn a cell at a time: memory stays
    // that of the files, not of two pictures.
    const std::size_t gbaCells = drawableCells(gba, shape);
    checkCells(gba, Layout::gba, shape);
    const std::size_t wscCells = drawableCells(wsc, shape);
    checkCells(wsc, Layout::wsc, shape);
    if (wscCells != gbaCells)
        throw ViewError(gba.map.name + " holds " + std::to_string(gbaCells) + " entries, but " + wsc.map.name +
                        " holds " + std::to_string(wscCells) + ": the two cannot show the same screen");
    Picture gbaCell{tileSide, tileSide, std::vector<std::uint8_t>(3 * tileSide * tileSide)};
    Picture wscCell = gbaCell;
    ScreenComparison comparison;
    comparison.cells = gbaCells;
    for (std::size_t index = 0; index < comparison.cells; ++index) {
        if (sameCell(gba, wsc, index, shape, gbaCell, wscCell))
            continue;
        if (comparison.differingCells++ == 0)
            comparison.firstDifference = index;
    }
    if (comparison.differingCells > 0)
        comparison.partsThatDiffer = partsThatDiffer(gba, wsc, comparison.firstDifference, shape);
    return comparison;
}

} // namespace tileport
