#pragma once

#include "convert/convertFile.hpp"

namespace tileport {

// Map and palette files share their messages; tile files have their own. A file another program
// changed meanwhile is one that could not be read as it was.
inline constexpr ConverterMessages wordFileMessages{
    "Error opening file", "Error allocating memory for buffer", "Error opening file for writing",
    "Error reading file", "Error reading file", "Error writing file"};

inline constexpr ConverterMessages tileFileMessages{
    "Error opening tile data file", "Error allocating memory for tile data buffer",
    "Error opening tile data file for writing", "Error reading tile data file", "Error reading tile data file",
    "Error writing tile data file"};

} // namespace tileport
