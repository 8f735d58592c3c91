#pragma once

#include "tests/support/toolTest.hpp"

#include <string>

namespace tileport {

// Four cells, two to a row: tile 1 plain, tile 1 flipped horizontally, tile 1 flipped both
// ways, and tile 512 flipped vertically; palettes 0, 1, 0, 1.
struct HandMadeGroup {
    Bytes map;
    Bytes tiles;
    Bytes palettes;
};

inline HandMadeGroup gbaGroup()
{
    Bytes tiles(513 * 32, 0);
    tiles[1 * 32 + 0] = 0x21;      // tile 1, row 0: pixels 1 2 0 0 ...
    tiles[1 * 32 + 7 * 4 + 3] = 0x30; // tile 1, row 7: ... 0 3
    tiles[512 * 32 + 0] = 0x02;    // tile 512, row 0: pixel 2 0 0 ...
    return {wordBytes({0x0001, 0x1401, 0x0C01, 0x1A00}), tiles,
            wordBytes({0x0000, 0x001F, 0x03E0, 0x7C00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0x4210, 0x03FF, 0x7FE0, 0x7C1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
}

inline HandMadeGroup wscGroup()
{
    Bytes tiles(513 * 32, 0);
    tiles[1 * 32 + 0] = 0x12;
    tiles[1 * 32 + 7 * 4 + 3] = 0x03;
    tiles[512 * 32 + 0] = 0x20;
    return {wordBytes({0x0001, 0x4201, 0xC001, 0xA200}), tiles,
            wordBytes({0x0000, 0x0F00, 0x00F0, 0x000F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0x0888, 0x0FF0, 0x00FF, 0x0F0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
}

// Draws groups written into the test's folder.
class ViewTest : public ToolTest {
protected:
    void writeGroup(const std::string& name, const HandMadeGroup& group) const
    {
        folder.write(name + ".map", group.map);
        folder.write(name + ".raw", group.tiles);
        folder.write(name + ".pal", group.palettes);
    }
};

} // namespace tileport
