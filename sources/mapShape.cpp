#include "sources/mapShape.hpp"

#include "error/toolError.hpp"

namespace tileport {

MapShape affineShape(const LoadedFile& map, MapShape shape)
{
    if (shape.widthCells != 0 || map.size == 0)
        return shape.widthCells != 0 ? shape : MapShape{blockSide, false};
    shape.widthCells = affineSide(map.size);
    if (shape.widthCells == 0)
        throw ToolError(map.name + " holds " + std::to_string(map.size) +
                        " entries, not a square affine screen of 16, 32, 64 or 128 cells a side: give its --width");
    return shape;
}

void checkMapShape(const GroupFiles& files, const MapShape& shape, std::size_t entryBytes)
{
    if (const auto fault = mapShapeFault(files.map.name, files.map.size, entryBytes, shape))
        throw ToolError(*fault);
}

} // namespace tileport
