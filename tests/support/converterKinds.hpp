#pragma once

#include "convert/bufferConversions.hpp"

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// What tells the three converters apart on the command line and in their messages.
struct ConverterKind {
    std::string flag;
    std::string progressKind;
    std::string suffix;
    std::string openMessage;
    std::string allocateMessage;
    std::string openForWritingMessage;
    std::string readMessage;
    std::string writeMessage;
    void (*convert)(std::span<unsigned char>) = nullptr;
};

inline const std::vector<ConverterKind>& converterKinds()
{
    static const std::vector<ConverterKind> kinds{
        {"-m", "map", ".map", "Error opening file", "Error allocating memory for buffer",
         "Error opening file for writing", "Error reading file", "Error writing file", convertMapBuffer},
        {"-t", "tileset", ".raw", "Error opening tile data file", "Error allocating memory for tile data buffer",
         "Error opening tile data file for writing", "Error reading tile data file", "Error writing tile data file",
         convertTileBuffer},
        {"-p", "palette", ".pal", "Error opening file", "Error allocating memory for buffer",
         "Error opening file for writing", "Error reading file", "Error writing file", convertPaletteBuffer},
    };
    return kinds;
}

inline const ConverterKind& mapKind = converterKinds()[0];
inline const ConverterKind& tileKind = converterKinds()[1];

// Names the kind in test listings and failure messages.
inline void PrintTo(const ConverterKind& kind, std::ostream* out)
{
    *out << kind.progressKind;
}

} // namespace tileport
