#include "screen/widthNote.hpp"

#include "convert/littleEndian.hpp"

#include <vector>

namespace tileport {

namespace {

constexpr std::uintmax_t screenEntries = blockSide * blockSide;

// The widths listed: narrower maps are rare, and wider ones would make the list long.
constexpr std::uintmax_t narrowest = 8;
constexpr std::uintmax_t widest = 1024;

// "A", "A or B", "A, B or C".
std::string listed(const std::vector<std::uintmax_t>& widths)
{
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == widths.size() ? " or " : ", ") + std::to_string(widths[i]);
    return text;
}

} // namespace

std::string widthNote(const MapShape& shape, const std::string& mapName, std::uintmax_t mapBytes)
{
    const std::uintmax_t entries = mapBytes / bytesPerWord;
    // A size that no width can take has a message of its own; whole rows of 32 up to one screen
    // are the top of that screen, as the default means, and cannot be in screen blocks.
    if (shape.widthGiven || mapBytes % bytesPerWord != 0 ||
        (entries <= screenEntries && entries % blockSide == 0))
        return {};
    std::vector<std::uintmax_t> rows;
    std::vector<std::uintmax_t> blocks;
    for (std::uintmax_t width = narrowest; width <= widest && width <= entries; ++width) {
        if (entries % width == 0)
            rows.push_back(width);
        if (width % blockSide == 0 && entries % (width * blockSide) == 0)
            blocks.push_back(width);
    }
    // A map that none of those widths takes is given the narrower ones.
    if (rows.empty())
        for (std::uintmax_t width = 1; width < narrowest && width <= entries; ++width)
            if (entries % width == 0)
                rows.push_back(width);
    std::string note = "tileview: note: " + mapName + " holds " + std::to_string(entries) +
                       " entries, not the 1024 of one 32 x 32-cell screen, and is read " +
                       std::to_string(shape.widthCells) + " cells wide; its size allows --width " + listed(rows);
    if (!blocks.empty())
        note += ", or a map stored in screen blocks --blocks with --width " + listed(blocks);
    return note + "\n";
}

} // namespace tileport
