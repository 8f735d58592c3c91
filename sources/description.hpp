#pragma once

#include "sources/groupFiles.hpp"
#include "sources/headerDefaults.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tileport {

// Every text file tileconv writes (a description, a group's data as C or assembler) begins
// with this, so that none is ever read back as a Game Boy Advance source.
inline constexpr std::string_view writtenMark = "/* tileconv: ";
// The description's layout, said in its first line; a reader refuses any other.
inline constexpr unsigned descriptionFormat = 1;

enum class DescribedKind { background, spriteSheet };

// A file of the group as its description gives it.
struct DescribedFile {
    std::uintmax_t bytes = 0;
    std::uint32_t crc32 = 0; // sources/crc32.hpp

    friend bool operator==(const DescribedFile&, const DescribedFile&) = default;
};

// What a program needs to load a converted group, and what tileview reads back: the C header
// GROUP.h and the assembler include GROUP.inc beside the files (docs/formats.md).
struct GroupDescription {
    DescribedKind kind = DescribedKind::background;
    // What the symbols begin with: the group's last part as a C identifier (symbolPrefix).
    std::string prefix;
    // A background's map in cells, and its order.
    std::size_t widthCells = 0;
    std::size_t heightCells = 0;
    bool screenBlocks = false;
    // A sprite sheet's frames: 0 of 0 x 0 pixels for a sheet in the whole image's order.
    std::size_t frameCount = 0;
    std::size_t frameWidth = 0;
    std::size_t frameHeight = 0;
    std::size_t tileBase = 0;
    std::size_t tileCount = 0;
    std::size_t paletteBase = 0;
    std::size_t paletteCount = 0;
    bool planar = false;
    // Whether the group's data was written as C or assembler too, whose arrays the header declares.
    bool withData = false;
    // A background's map, tiles and palettes; a sheet's tiles, palettes and table.
    std::array<DescribedFile, 3> files;

    friend bool operator==(const GroupDescription&, const GroupDescription&) = default;
};

// One of the described files: its part of the symbols' names and its suffix.
struct DescribedPart {
    const char* symbol; // "map": NAME_map, NAME_MAP_BYTES
    const char* suffix; // ".map"
};
[[nodiscard]] std::array<DescribedPart, 3> describedParts(DescribedKind kind);

// The display mode the tiles need: 0xC0 planar, 0xE0 packed (4 bits a pixel, colour).
[[nodiscard]] constexpr unsigned displayModeOf(bool planar)
{
    return planar ? 0xC0u : 0xE0u;
}

// One value of a description as both the C header and the assembler include name it: the
// macro NAME_ + name, written in decimal, or in hexadecimal for the display mode and the CRCs.
struct DescribedField {
    std::string name; // "WIDTH_CELLS"
    std::uint64_t value = 0;
    bool hexadecimal = false;
    bool checksum = false; // eight digits, unsigned in C
};

// A value as a description and its messages write it in hexadecimal: "0x" and digits, in capitals.
[[nodiscard]] std::string hexadecimalText(std::uint64_t value, int digits);

// The values of a description, in the order they are written (docs/formats.md).
[[nodiscard]] std::vector<DescribedField> describedFields(const GroupDescription& description);

// The first line of a description (data false) or of the data written as C or assembler.
[[nodiscard]] std::string markLine(DescribedKind kind, bool data);

// The group's last part (after the last '/' or '\') with every byte but ASCII letters, digits
// and '_' made '_', after "wsc_" when it does not then begin with a letter: "title-1" gives
// "title_1", "2nd" "wsc_2nd". Macros take it in capitals.
[[nodiscard]] std::string symbolPrefix(std::string_view group);
[[nodiscard]] std::string macroPrefix(std::string_view prefix);

struct ReadDescription {
    std::string error; // empty when read: the file, line and why
    GroupDescription description;

    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Reads a description's text as tileconv writes it, every value bounded by what a conversion
// can write; name is for the messages.
[[nodiscard]] ReadDescription readDescription(std::string_view text, const std::string& name);

// The description of a group of three files: GROUP.h.
[[nodiscard]] std::string descriptionNameOf(const std::string& group);

// GROUP.h when tileconv wrote it; nothing when the group is an array source, there is no
// GROUP.h or it is some other header. A ToolError when it cannot be read or is not whole.
[[nodiscard]] std::optional<GroupDescription> findDescription(const std::string& group);

// Empty when the files are what the description says; otherwise which file is not, by its size
// or its CRC-32, for a copy mixed with another's or written halfway.
[[nodiscard]] std::string describedMismatch(const GroupFiles& files, const GroupDescription& description,
                                            const std::string& name);

// The same of a sprite sheet's files: its tiles, palettes and frame table.
[[nodiscard]] std::string describedSheetMismatch(const LoadedFile& tiles, const LoadedFile& palettes,
                                                 const LoadedFile& table, const GroupDescription& description,
                                                 const std::string& name);

// The WonderSwan Color format and shape a background's description says, in place of what the
// command line left out. A ToolError names both when an option given contradicts it, or when
// the files are read as another layout or compressed.
[[nodiscard]] ReadFormat formatWithDescription(const ReadFormat& given, const SourceOptions& source,
                                               const GroupDescription& description, const std::string& name);

// The tiles' layout and bases a sprite sheet's description says, in place of what the command
// line left out; a ToolError names both when an option given contradicts it, as for backgrounds.
[[nodiscard]] GroupFormat sheetFormatWithDescription(const GroupFormat& given, const SourceOptions& source,
                                                     const GroupDescription& description, const std::string& name);

// A group with its description, when it has one: the WonderSwan Color format and shape read from
// it (formatWithDescription), and whether the files match it (describedMismatch).
struct DescribedGroup {
    std::optional<GroupDescription> description;
    std::string name; // GROUP.h
    std::string mismatch;
    ReadFormat read;
};
[[nodiscard]] DescribedGroup readDescribed(const std::string& group, const GroupFiles& files, const ReadFormat& given,
                                           const SourceOptions& source);

// The format and shape to read a group's files in: given, or its description's. A ToolError
// when an option contradicts the description or the files do not match it.
[[nodiscard]] ReadFormat describedFormat(const std::string& group, const GroupFiles& files, const ReadFormat& given,
                                         const SourceOptions& source);

// A ToolError when the group has a description, read as Game Boy Advance files because of what
// says so ("--layout gba").
void refuseDescribedAsGba(const std::string& group, const std::string& what);

// A ToolError when the group is a file tileconv wrote (a description, or data as C or
// assembler), or three files that a description beside them says tileconv wrote: they are
// WonderSwan Color files, never a Game Boy Advance source. A group named file by file
// (MAP,TILES,PALETTES) is refused when any of its files is such.
void refuseTileconvOutput(const std::string& group);

// The same of a palette given apart (--palette): a file tileconv wrote, or GROUP.pal beside a
// description tileconv wrote.
void refuseTileconvPalette(const std::string& paletteFrom);

} // namespace tileport
