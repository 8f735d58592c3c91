#include "view/mapShape.hpp"

#include "view/viewError.hpp"

namespace tileport {

void checkMapShape(const GroupFiles& files, const MapShape& shape)
{
    const std::uintmax_t bytes = files.map.size;
    if (bytes % bytesPerWord != 0)
        throw ViewError(files.map.name + ": " + std::to_string(bytes) +
                        " bytes is not a whole number of 2-byte entries");
    if (bytes == 0)
        throw ViewError(files.map.name + " holds no map entries");
    const std::uintmax_t entries = bytes / bytesPerWord;
    if (shape.screenBlocks && entries % (shape.widthCells * blockSide) != 0) {
        const std::size_t blocks = shape.widthCells / blockSide;
        throw ViewError(files.map.name + " holds " + std::to_string(entries) +
                        " entries, not whole rows of screen blocks: at a width of " +
                        std::to_string(shape.widthCells) + " cells a row is " + std::to_string(blocks) + " block" +
                        (blocks == 1 ? "" : "s") + " of 32 x 32 cells, " +
                        std::to_string(shape.widthCells * blockSide) + " entries");
    }
    if (entries % shape.widthCells != 0)
        throw ViewError(files.map.name + " holds " + std::to_string(entries) +
                        " entries, not a multiple of the width of " + std::to_string(shape.widthCells) + " cells");
}

} // namespace tileport
