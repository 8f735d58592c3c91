#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tileport {

struct LoadedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct GroupFiles {
    LoadedFile map;
    LoadedFile tiles;
    LoadedFile palettes;
};

// Reads GROUP.map, GROUP.raw and GROUP.pal whole; a ViewError names a file that cannot be read.
[[nodiscard]] GroupFiles loadGroup(const std::string& group);

} // namespace tileport
