#include "sources/headerDefaults.hpp"

#include "error/toolError.hpp"

namespace tileport {

namespace {

std::string sourceOf(const GroupFiles& files)
{
    return files.map.name.substr(0, files.map.name.rfind(':'));
}

[[noreturn]] void contradicts(const std::string& option, const GroupFiles& files, const std::string& says)
{
    throw ToolError(option + " contradicts the header of " + sourceOf(files) + ", which says " + says);
}

} // namespace

std::string mapSizeText(const ArrayHeader& header)
{
    return std::to_string(header.widthCells.value_or(0)) + " x " + std::to_string(header.heightCells.value_or(0)) +
           " cells";
}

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

GbaStorage storageWithHeader(const GbaStorage& given, const GroupFiles& files, const std::string& tool)
{
    GbaStorage storage = given;
    if (!files.header)
        return storage;
    const ArrayHeader& header = *files.header;
    const bool affine = header.map == ArrayHeader::MapKind::affine;
    const bool regular = header.map == ArrayHeader::MapKind::flat || header.map == ArrayHeader::MapKind::screenBlocks;
    if (header.bits) {
        if (*header.bits != 4 && *header.bits != 8)
            throw ToolError("the header of " + sourceOf(files) + " says " + std::to_string(*header.bits) +
                            "-bit tiles: " + tool + " takes 4-bit and 8-bit tiles");
        if (given.bitsGiven && given.bits != *header.bits)
            contradicts("--bits " + std::to_string(given.bits), files, std::to_string(*header.bits) + "-bit tiles");
        // An affine map's tiles are always 8-bit.
        if (given.affine && *header.bits != 8)
            contradicts("--affine", files, std::to_string(*header.bits) + "-bit tiles");
        storage.bits = *header.bits;
    }
    if (given.affine && regular)
        contradicts("--affine", files, "a " + mapKindText(header.map));
    if (affine) {
        if (given.bitsGiven && given.bits != 8)
            contradicts("--bits " + std::to_string(given.bits), files, "an affine map, of 8-bit tiles");
        if (given.blocksGiven)
            contradicts("--blocks", files, "an affine map, stored in rows");
        storage.affine = true;
        storage.bits = 8;
    }
    if (header.widthCells) {
        if (*header.widthCells > largestWidth)
            throw ToolError("the header of " + sourceOf(files) + " says a map of " + mapSizeText(header) + ": " + tool +
                            " takes maps 1 to " + std::to_string(largestWidth) + " cells wide, as --width does");
        if (given.shape.widthGiven && given.shape.widthCells != *header.widthCells)
            contradicts("--width " + std::to_string(given.shape.widthCells), files,
                        "a map of " + mapSizeText(header));
        storage.shape.widthCells = *header.widthCells;
        storage.shape.widthGiven = true;
    }
    if (given.blocksGiven && header.map == ArrayHeader::MapKind::flat)
        contradicts("--blocks", files, "a " + mapKindText(header.map));
    if (header.map == ArrayHeader::MapKind::screenBlocks)
        storage.shape.screenBlocks = true;
    if (storage.shape.screenBlocks && storage.shape.widthCells % blockSide != 0)
        throw ToolError("the header of " + sourceOf(files) + " says a map in 32 x 32-cell screen blocks, " +
                        std::to_string(storage.shape.widthCells) + " cells wide: not a multiple of 32");
    return storage;
}

ReadFormat formatWithHeader(const GroupFormat& format, const MapShape& shape, const SourceOptions& source,
                            const GroupFiles& files)
{
    // --bits and --affine describe Game Boy Advance files only.
    const bool gba = format.layout == Layout::gba;
    const GbaStorage given{format.eightBit ? 8u : 4u, format.affine, shape, gba && source.bitsGiven,
                           source.blocksGiven};
    const GbaStorage storage = storageWithHeader(given, files, "tileview");
    ReadFormat read{format, storage.shape};
    if (!gba && (storage.affine || storage.bits != 4))
        throw ToolError("the header of " + sourceOf(files) + " says " +
                        (storage.affine ? std::string("an affine map") : std::to_string(storage.bits) + "-bit tiles") +
                        ", of Game Boy Advance files, not WonderSwan Color ones");
    read.format.affine = storage.affine;
    read.format.eightBit = storage.affine || storage.bits == 8;
    if (storage.affine && !storage.shape.widthGiven)
        read.shape.widthCells = 0;
    return read;
}

} // namespace tileport
