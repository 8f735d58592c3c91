#include "convert/sharedTileSet.hpp"

#include <algorithm>

namespace tileport {

ConvertedTileSet convertSharedTileSet(std::span<const SharedMap> maps, const BackgroundFile& tiles,
                                      const BackgroundFile& palettes)
{
    ConvertedTileSet out;
    if (maps.empty()) {
        out.error = "no maps to convert";
        return out;
    }
    const BackgroundOptions& first = maps.front().options;
    std::vector<std::uint8_t> cells;
    std::vector<std::size_t> entries;
    for (const SharedMap& each : maps) {
        const bool eightBit = each.options.bits == 8 || each.options.affine;
        if (eightBit != (first.bits == 8 || first.affine) || each.options.affine != first.affine) {
            out.error = each.map.name + " is read as " + (each.options.affine ? "an affine map" : eightBit ? "8-bit" : "4-bit") +
                        " and " + maps.front().map.name + " as " +
                        (first.affine ? "an affine map" : first.bits == 8 ? "8-bit" : "4-bit") +
                        ": maps of one tile set are of one kind";
            return out;
        }
        ConvertedBackground alone = convertBackground(each.map, tiles, palettes, each.options);
        if (!alone.ok()) {
            out.error = std::move(alone.error);
            return out;
        }
        entries.push_back(alone.map.size());
        cells.insert(cells.end(), each.map.bytes.begin(), each.map.bytes.end());
    }
    // Which tiles and palettes the cells take does not depend on where they lie: the cells of all
    // the maps are converted as one map a cell wide, whose entries keep the files' order.
    BackgroundOptions together = first;
    together.shape = MapShape{1, false};
    together.widthGiven = true;
    ConvertedBackground all = convertBackground({"the maps together", cells, 0}, tiles, palettes, together);
    if (!all.ok()) {
        out.error = "the maps together: " + all.error;
        return out;
    }
    std::size_t start = 0;
    for (const std::size_t bytes : entries) {
        out.maps.emplace_back(all.map.begin() + static_cast<std::ptrdiff_t>(start),
                              all.map.begin() + static_cast<std::ptrdiff_t>(start + bytes));
        start += bytes;
    }
    out.tiles = std::move(all.tiles);
    out.palettes = std::move(all.palettes);
    return out;
}

} // namespace tileport
