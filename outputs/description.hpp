#pragma once

#include "convert/mapCells.hpp"
#include "sources/description.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// The group's data as a build that links its assets takes it, beside the binary files:
// C arrays (GROUP.c) or GNU assembler (GROUP.s).
enum class DataFormat { none, c, assembler };

// A text file to write beside the group: its name and all its bytes.
struct DescriptionFile {
    std::string name;
    std::string text;
};

// The description of a converted background: its shape (an affine map's width given as 0 is the
// square its entries make; the map is written in rows then), bases and storage, and the three
// files' sizes and CRC-32s. prefix is symbolPrefix of the group's name.
struct BackgroundFacts {
    std::string prefix;
    MapShape shape;
    std::size_t tileBase = 0;
    std::size_t paletteBase = 0;
    bool planar = false;
};
[[nodiscard]] GroupDescription describeBackground(const BackgroundFacts& facts, std::span<const std::uint8_t> map,
                                                  std::span<const std::uint8_t> tiles,
                                                  std::span<const std::uint8_t> palettes);

// The same of a converted sprite sheet: its frames (none of 0 x 0 pixels in the whole image's
// order), bases and storage, and its tiles', palettes' and table's sizes and CRC-32s.
struct SheetFacts {
    std::string prefix;
    std::size_t frameCount = 0;
    std::size_t frameWidth = 0;
    std::size_t frameHeight = 0;
    std::size_t tileBase = 0;
    std::size_t paletteBase = 0;
    bool planar = false;
};
[[nodiscard]] GroupDescription describeSheet(const SheetFacts& facts, std::span<const std::uint8_t> tiles,
                                             std::span<const std::uint8_t> palettes,
                                             std::span<const std::uint8_t> table);

// The names of the files written beside the group WSC_GROUP: WSC_GROUP.h and .inc, and .c or .s
// for the data, in the order descriptionFiles gives them.
[[nodiscard]] std::vector<std::string> descriptionNames(const std::string& wscGroup, DataFormat format);

// Those files' text (docs/formats.md): the C header, the GNU assembler include and, asked for,
// the data itself, the three files' bytes in the description's order.
[[nodiscard]] std::vector<DescriptionFile> descriptionFiles(const std::string& wscGroup,
                                                            const GroupDescription& description, DataFormat format,
                                                            std::span<const std::span<const std::uint8_t>, 3> data);

} // namespace tileport
