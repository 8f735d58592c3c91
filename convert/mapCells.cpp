#include "convert/mapCells.hpp"

namespace tileport {

namespace {

constexpr std::size_t blockCells = blockSide * blockSide;

std::string columnAndRow(const MapShape& shape, std::size_t index)
{
    return "column " + std::to_string(index % shape.widthCells) + ", row " + std::to_string(index / shape.widthCells);
}

} // namespace

std::size_t affineSide(std::uintmax_t cells)
{
    for (const std::size_t side : {16, 32, 64, 128})
        if (cells == side * side)
            return side;
    return 0;
}

std::optional<std::string> mapShapeFault(const std::string& name, std::uintmax_t bytes, std::size_t entryBytes,
                                         const MapShape& shape)
{
    if (bytes == 0)
        return name + " holds no map entries";
    if (bytes % entryBytes != 0)
        return name + ": " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
               " is not a whole number of 2-byte entries";
    const std::uintmax_t entries = bytes / entryBytes;
    const std::size_t width = shape.widthCells;
    if (shape.screenBlocks && entries % (width * blockSide) != 0) {
        const std::size_t blocks = width / blockSide;
        return name + " holds " + std::to_string(entries) + " entries, not whole rows of screen blocks: at a width of " +
               std::to_string(width) + " cells a row is " + std::to_string(blocks) + " block" +
               (blocks == 1 ? "" : "s") + " of 32 x 32 cells, " + std::to_string(width * blockSide) + " entries";
    }
    if (entries % width != 0)
        return name + " holds " + std::to_string(entries) + " entries, not a multiple of the width of " +
               std::to_string(width) + " cells";
    return std::nullopt;
}

std::size_t entryOfCell(const MapShape& shape, std::size_t index)
{
    if (!shape.screenBlocks)
        return index;
    const std::size_t column = index % shape.widthCells;
    const std::size_t row = index / shape.widthCells;
    const std::size_t block = row / blockSide * (shape.widthCells / blockSide) + column / blockSide;
    return block * blockCells + row % blockSide * blockSide + column % blockSide;
}

std::size_t cellOfEntry(const MapShape& shape, std::size_t entry)
{
    if (!shape.screenBlocks)
        return entry;
    const std::size_t blocksInRow = shape.widthCells / blockSide;
    const std::size_t block = entry / blockCells;
    const std::size_t inBlock = entry % blockCells;
    const std::size_t row = block / blocksInRow * blockSide + inBlock / blockSide;
    const std::size_t column = block % blocksInRow * blockSide + inBlock % blockSide;
    return row * shape.widthCells + column;
}

std::string cellName(const MapShape& shape, std::size_t index)
{
    if (shape.screenBlocks)
        return "the cell at " + columnAndRow(shape, index) + " (map entry " + std::to_string(entryOfCell(shape, index)) +
               ")";
    return "cell " + std::to_string(index) + " (" + columnAndRow(shape, index) + ")";
}

std::string shortCellName(const MapShape& shape, std::size_t index)
{
    if (shape.screenBlocks)
        return "the cell at " + columnAndRow(shape, index);
    return "cell " + std::to_string(index);
}

} // namespace tileport
