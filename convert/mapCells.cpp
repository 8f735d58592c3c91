#include "convert/mapCells.hpp"

namespace tileport {

namespace {

constexpr std::size_t blockCells = blockSide * blockSide;

std::string columnAndRow(const MapShape& shape, std::size_t index)
{
    return "column " + std::to_string(index % shape.widthCells) + ", row " + std::to_string(index / shape.widthCells);
}

} // namespace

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
