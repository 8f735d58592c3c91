#include "screen/compareScreens.hpp"

#include "screen/render.hpp"
#include "error/toolError.hpp"

#include <set>

namespace tileport {

namespace {

// The two groups and how each is stored.
struct Pair {
    const GroupFiles& gba;
    const GroupFormat& gbaFormat;
    const GroupFiles& wsc;
    const GroupFormat& wscFormat;
};

// Cell index of each group drawn into a picture of one cell, and the two compared. Index 0 is
// transparent on both consoles: it shows the backdrop, colour 0 of palette 0, whatever the
// cell's palette holds there.
bool sameCell(const Pair& groups, std::size_t index, const MapShape& shape, Picture& gbaCell, Picture& wscCell)
{
    drawCell(groups.gba, groups.gbaFormat, IndexZero::backdrop,
             readScreenCell(groups.gba, groups.gbaFormat, index, shape), 0, 0, gbaCell);
    drawCell(groups.wsc, groups.wscFormat, IndexZero::backdrop,
             readScreenCell(groups.wsc, groups.wscFormat, index, shape), 0, 0, wscCell);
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

bool sameColour(const ColourChannels& c, const ColourChannels& d)
{
    return reduceToWscBits(c.red) == reduceToWscBits(d.red) && reduceToWscBits(c.green) == reduceToWscBits(d.green) &&
           reduceToWscBits(c.blue) == reduceToWscBits(d.blue);
}

bool sameTilePixels(const Pair& groups, const MapCell& a, const MapCell& b)
{
    for (int y = 0; y < tileSide; ++y)
        for (int x = 0; x < tileSide; ++x)
            if (tilePixelAt(groups.gba, groups.gbaFormat, a.tile, x, y) !=
                tilePixelAt(groups.wsc, groups.wscFormat, b.tile, x, y))
                return false;
    return true;
}

// The colour index of the palette shows on the screen: index 0 the backdrop.
ColourChannels shownColour(const GroupFiles& files, const GroupFormat& format, std::size_t palette,
                           std::size_t index)
{
    return screenColourAt(files, format, index == 0 ? 0 : palette, index);
}

bool samePaletteColours(const Pair& groups, const MapCell& a, const MapCell& b)
{
    for (std::size_t i = 0; i < coloursPerPalette; ++i)
        if (!sameColour(shownColour(groups.gba, groups.gbaFormat, a.palette, i),
                        shownColour(groups.wsc, groups.wscFormat, b.palette, i)))
            return false;
    return true;
}

// An 8-bit tile's pixels name colours of its own palette, a converted tile's those of another:
// only the colours they show compare.
bool sameTileColours(const Pair& groups, const MapCell& a, const MapCell& b)
{
    for (int y = 0; y < tileSide; ++y)
        for (int x = 0; x < tileSide; ++x)
            if (!sameColour(shownColour(groups.gba, groups.gbaFormat, a.palette,
                                        tilePixelAt(groups.gba, groups.gbaFormat, a.tile, x, y)),
                            shownColour(groups.wsc, groups.wscFormat, b.palette,
                                        tilePixelAt(groups.wsc, groups.wscFormat, b.tile, x, y))))
                return false;
    return true;
}

// The map entry's fields as the entries name them, then the tile and palette they name, as each
// group draws them.
std::vector<std::string> partsThatDiffer(const Pair& groups, std::size_t index, const MapShape& shape)
{
    const MapCell namedA = namedScreenCell(groups.gba, groups.gbaFormat, index, shape);
    const MapCell namedB = namedScreenCell(groups.wsc, groups.wscFormat, index, shape);
    const MapCell a = readScreenCell(groups.gba, groups.gbaFormat, index, shape);
    const MapCell b = readScreenCell(groups.wsc, groups.wscFormat, index, shape);
    std::vector<std::string> parts;
    if (a.tile != b.tile)
        parts.push_back(against("tile number", std::to_string(namedA.tile), std::to_string(namedB.tile)));
    if (!groups.gbaFormat.eightBit && a.palette != b.palette)
        parts.push_back(against("palette number", std::to_string(namedA.palette), std::to_string(namedB.palette)));
    if (a.flipHorizontal != b.flipHorizontal || a.flipVertical != b.flipVertical)
        parts.push_back(against("flips", flipName(a), flipName(b)));
    if (groups.gbaFormat.eightBit) {
        if (!sameTileColours(groups, a, b))
            parts.emplace_back("tile colours");
        return parts;
    }
    if (!sameTilePixels(groups, a, b))
        parts.emplace_back("tile pixels");
    if (!samePaletteColours(groups, a, b))
        parts.emplace_back("palette colours");
    return parts;
}

// The pixels of the cell drawn that differ, as pixels of the tile its entry names.
void countChangedPixels(const Pair& groups, std::size_t index, const MapShape& shape, const Picture& gbaCell,
                        const Picture& wscCell, std::set<std::size_t>& pixels, std::set<std::size_t>& tiles,
                        ColourChange& change)
{
    const MapCell cell = readScreenCell(groups.gba, groups.gbaFormat, index, shape);
    for (std::size_t y = 0; y < tileSide; ++y)
        for (std::size_t x = 0; x < tileSide; ++x) {
            const std::size_t at = 3 * (y * tileSide + x);
            const ColourChannels a{reduceToWscBits(gbaCell.rgb[at]), reduceToWscBits(gbaCell.rgb[at + 1]),
                                   reduceToWscBits(gbaCell.rgb[at + 2])};
            const ColourChannels b{reduceToWscBits(wscCell.rgb[at]), reduceToWscBits(wscCell.rgb[at + 1]),
                                   reduceToWscBits(wscCell.rgb[at + 2])};
            if (a == b)
                continue;
            const std::size_t tileX = cell.flipHorizontal ? tileSide - 1 - x : x;
            const std::size_t tileY = cell.flipVertical ? tileSide - 1 - y : y;
            pixels.insert(std::size_t{cell.tile} * tileSide * tileSide + tileY * tileSide + tileX);
            tiles.insert(cell.tile);
            change.largestSquaredDistance = std::max(change.largestSquaredDistance, squaredDistance(a, b));
        }
}

} // namespace

ScreenComparison compareScreens(const GroupFiles& gba, const GroupFormat& gbaFormat, const GroupFiles& wsc,
                                const GroupFormat& wscFormat, const MapShape& shape)
{
    // Each group checked whole, as drawing it would, but drawn a cell at a time: memory stays
    // that of the files, not of two pictures.
    const std::size_t gbaCells = drawableCells(gba, gbaFormat, shape);
    checkCells(gba, gbaFormat, shape);
    const std::size_t wscCells = drawableCells(wsc, wscFormat, shape);
    checkCells(wsc, wscFormat, shape);
    if (wscCells != gbaCells)
        throw ToolError(gba.map.name + " holds " + std::to_string(gbaCells) + " entries, but " + wsc.map.name +
                        " holds " + std::to_string(wscCells) + ": the two cannot show the same screen");
    const Pair groups{gba, gbaFormat, wsc, wscFormat};
    Picture gbaCell{tileSide, tileSide, std::vector<std::uint8_t>(3 * tileSide * tileSide)};
    Picture wscCell = gbaCell;
    ScreenComparison comparison;
    comparison.cells = gbaCells;
    std::set<std::size_t> changedPixels;
    std::set<std::size_t> changedTiles;
    for (std::size_t index = 0; index < comparison.cells; ++index) {
        if (sameCell(groups, index, shape, gbaCell, wscCell))
            continue;
        if (comparison.differingCells++ == 0)
            comparison.firstDifference = index;
        if (gbaFormat.eightBit || gbaFormat.affine)
            countChangedPixels(groups, index, shape, gbaCell, wscCell, changedPixels, changedTiles,
                               comparison.colourChange);
    }
    comparison.colourChange.pixels = changedPixels.size();
    comparison.colourChange.tiles = changedTiles.size();
    if (comparison.differingCells > 0)
        comparison.partsThatDiffer = partsThatDiffer(groups, comparison.firstDifference, shape);
    return comparison;
}

} // namespace tileport
