#include "view/headerDefaults.hpp"

#include "view/viewError.hpp"

namespace tileport {

namespace {

std::string sourceOf(const GroupFiles& files)
{
    return files.map.name.substr(0, files.map.name.rfind(':'));
}

} // namespace

std::string mapKindText(ArrayHeader::MapKind kind)
{
    switch (kind) {
    case ArrayHeader::MapKind::flat: return "regular map (flat)";
    case ArrayHeader::MapKind::screenBlocks: return "regular map (in SBBs)";
    case ArrayHeader::MapKind::affine: return "affine map";
    case ArrayHeader::MapKind::unknown: break;
    }
    return "map";
}

MapShape shapeWithHeader(const MapShape& given, const SourceOptions& source, const GroupFiles& files)
{
    if (!files.header)
        return given;
    const ArrayHeader& header = *files.header;
    MapShape shape = given;
    if (header.widthCells) {
        if (source.widthGiven && given.widthCells != *header.widthCells)
            throw ViewError("--width " + std::to_string(given.widthCells) + " contradicts the header of " +
                            sourceOf(files) + ", which says a map of " + std::to_string(*header.widthCells) + " x " +
                            std::to_string(header.heightCells.value_or(0)) + " cells");
        shape.widthCells = *header.widthCells;
        shape.widthGiven = true;
    }
    if (source.blocksGiven && header.map == ArrayHeader::MapKind::flat)
        throw ViewError("--blocks contradicts the header of " + sourceOf(files) + ", which says a " +
                        mapKindText(header.map));
    if (header.map == ArrayHeader::MapKind::screenBlocks)
        shape.screenBlocks = true;
    if (shape.screenBlocks && shape.widthCells % blockSide != 0)
        throw ViewError("the header of " + sourceOf(files) + " says a map in 32 x 32-cell screen blocks, " +
                        std::to_string(shape.widthCells) + " cells wide: not a multiple of 32");
    return shape;
}

void refuseUndrawableHeader(const GroupFiles& files)
{
    if (!files.header)
        return;
    if (files.header->map == ArrayHeader::MapKind::affine)
        throw ViewError("the header of " + sourceOf(files) + " says an affine map: tileview draws regular maps");
    if (files.header->bits && *files.header->bits != 4)
        throw ViewError("the header of " + sourceOf(files) + " says " + std::to_string(*files.header->bits) +
                        "-bit tiles: tileview draws 4-bit tiles");
}

} // namespace tileport
