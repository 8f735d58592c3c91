#include "tileconv/headerDefaults.hpp"

#include "view/headerDefaults.hpp"
#include "view/viewError.hpp"

namespace tileport {

namespace {

[[noreturn]] void contradicts(const std::string& option, const GroupFiles& files, const std::string& says)
{
    const std::string source = files.map.name.substr(0, files.map.name.rfind(':'));
    throw ViewError(option + " contradicts the header of " + source + ", which says " + says);
}

} // namespace

BackgroundOptions withHeader(const ConvOptions& options, const GroupFiles& files)
{
    BackgroundOptions background = options.background;
    if (!files.header)
        return background;
    const ArrayHeader& header = *files.header;
    const bool affine = header.map == ArrayHeader::MapKind::affine;
    const bool regular = header.map == ArrayHeader::MapKind::flat || header.map == ArrayHeader::MapKind::screenBlocks;
    if (header.bits) {
        if (*header.bits != 4 && *header.bits != 8)
            throw ViewError("the header of " + files.map.name.substr(0, files.map.name.rfind(':')) + " says " +
                            std::to_string(*header.bits) + "-bit tiles: tileconv takes 4-bit and 8-bit tiles");
        if (options.bitsGiven && background.bits != *header.bits)
            contradicts("--bits " + std::to_string(background.bits), files,
                        std::to_string(*header.bits) + "-bit tiles");
        background.bits = *header.bits;
    }
    if (background.affine && regular)
        contradicts("--affine", files, "a " + mapKindText(header.map));
    if (affine) {
        if (options.bitsGiven && background.bits != 8)
            contradicts("--bits " + std::to_string(background.bits), files, "an affine map, of 8-bit tiles");
        if (options.blocksGiven)
            contradicts("--blocks", files, "an affine map, stored in rows");
        background.affine = true;
        background.bits = 8;
    }
    if (header.widthCells) {
        if (background.widthGiven && background.shape.widthCells != *header.widthCells)
            contradicts("--width " + std::to_string(background.shape.widthCells), files,
                        "a map of " + std::to_string(*header.widthCells) + " x " +
                            std::to_string(header.heightCells.value_or(0)) + " cells");
        background.shape.widthCells = *header.widthCells;
        background.widthGiven = true;
    }
    if (options.blocksGiven && header.map == ArrayHeader::MapKind::flat)
        contradicts("--blocks", files, "a " + mapKindText(header.map));
    if (header.map == ArrayHeader::MapKind::screenBlocks) {
        if (background.shape.widthCells % blockSide != 0)
            throw ViewError("the header of " + files.map.name.substr(0, files.map.name.rfind(':')) +
                            " says a map in 32 x 32-cell screen blocks, " +
                            std::to_string(background.shape.widthCells) + " cells wide: not a multiple of 32");
        background.shape.screenBlocks = true;
    }
    return background;
}

} // namespace tileport
