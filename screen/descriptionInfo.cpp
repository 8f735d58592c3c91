#include "screen/descriptionInfo.hpp"

namespace tileport {

namespace {

// "3 tiles from 100 to 102".
std::string numbered(std::size_t count, std::size_t base, const char* one, const char* many)
{
    if (count == 0)
        return std::string("no") + many;
    std::string text = std::to_string(count);
    text += count == 1 ? one : many;
    text += ", from ";
    text += std::to_string(base);
    if (count > 1) {
        text += " to ";
        text += std::to_string(base + count - 1);
    }
    return text;
}

} // namespace

std::string descriptionInfo(const DescribedGroup& described)
{
    if (!described.description)
        return {};
    const GroupDescription& d = *described.description;
    std::string info = "description: " + described.name + ", a WonderSwan Color background of " +
                       std::to_string(d.widthCells) + " x " + std::to_string(d.heightCells) + " cells" +
                       (d.screenBlocks ? ", in screen blocks" : ", in rows") + "\n";
    info += "description tiles: " + numbered(d.tileCount, d.tileBase, " tile", " tiles") + ", " +
            (d.planar ? "planar (display mode 0xC0)" : "packed (display mode 0xE0)") + "\n";
    info += "description palettes: " + numbered(d.paletteCount, d.paletteBase, " palette", " palettes") + "\n";
    info += "description files: " +
            (described.mismatch.empty() ? std::string("each of the size and CRC-32 it says") : described.mismatch) + "\n";
    return info;
}

} // namespace tileport
