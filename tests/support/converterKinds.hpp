#pragma once

#include <ostream>
#include <string>
#include <vector>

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
};

inline const std::vector<ConverterKind>& converterKinds()
{
    static const std::vector<ConverterKind> kinds{
        {"-m", "map", ".map", "Error opening file", "Error allocating memory for buffer",
         "Error opening file for writing", "Error reading file", "Error writing file"},
        {"-t", "tileset", ".raw", "Error opening tile data file", "Error allocating memory for tile data buffer",
         "Error opening tile data file for writing", "Error reading tile data file", "Error writing tile data file"},
        {"-p", "palette", ".pal", "Error opening file", "Error allocating memory for buffer",
         "Error opening file for writing", "Error reading file", "Error writing file"},
    };
    return kinds;
}

// Names the kind in test listings and failure messages.
inline void PrintTo(const ConverterKind& kind, std::ostream* out)
{
    *out << kind.progressKind;
}
