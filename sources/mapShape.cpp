#include "sources/mapShape.hpp"

#include "error/toolError.hpp"

namespace tileport {

MapShape affineShape(const LoadedFile& map, MapShape shape)
{
    if (shape.widthCells != 0 || map.size == 0)
        return shape.widthCells != 0 ? shape : MapShape{blockSide, false};
    for (const std::size_t side : {16, 32, 64, 128})
        if (map.size == side * side) {
            shape.widthCells = side;
            return shape;
        }
    throw ToolError(map.name + " holds " + std::to_string(map.size) +
                    " entries, not a square affine screen of 16, 32, 64 or 128 cells a side: give its --width");
}

void checkMapShape(const GroupFiles& files, const MapShape& shape, std::size_t entryBytes)
{
    const std::uintmax_t bytes = files.map.size;
    if (bytes % entryBytes != 0)
        throw ToolError(files.map.name + ": " + std::to_string(bytes) +
                        " bytes is not a whole number of 2-byte entries");
    if (bytes == 0)
        throw ToolError(files.map.name + " holds no map entries");
    const std::uintmax_t entries = bytes / entryBytes;
    if (shape.screenBlocks && entries % (shape.widthCells * blockSide) != 0) {
        const std::size_t blocks = shape.widthCells / blockSide;
        throw ToolError(files.map.name + " holds " + std::to_string(entries) +
                        " entries, not whole rows of screen blocks: at a width of " +
                        std::to_string(shape.widthCells) + " cells a row is " + std::to_string(blocks) + " block" +
                        (blocks == 1 ? "" : "s") + " of 32 x 32 cells, " +
                        std::to_string(shape.widthCells * blockSide) + " entries");
    }
    if (entries % shape.widthCells != 0)
        throw ToolError(files.map.name + " holds " + std::to_string(entries) +
                        " entries, not a multiple of the width of " + std::to_string(shape.widthCells) + " cells");
}

} // namespace tileport
