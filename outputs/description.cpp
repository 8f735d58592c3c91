#include "outputs/description.hpp"

#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "sources/crc32.hpp"

#include <algorithm>

namespace tileport {

namespace {

constexpr std::size_t bytesPerLine = 16;

std::string valueText(const DescribedField& field, bool c)
{
    if (field.checksum)
        return hexadecimalText(field.value, 8) + (c ? "u" : "");
    return field.hexadecimal ? hexadecimalText(field.value, 2) : std::to_string(field.value);
}

DescribedFile fileOf(std::span<const std::uint8_t> bytes)
{
    return {bytes.size(), crc32(bytes)};
}

// An empty file is an array of one byte 0 in C, which has no arrays of none; its size macro says 0.
std::size_t arrayLength(std::uintmax_t bytes)
{
    return static_cast<std::size_t>(std::max<std::uintmax_t>(bytes, 1));
}

std::string header(const GroupDescription& d)
{
    const std::string macro = macroPrefix(d.prefix);
    std::string text = markLine(d.kind, false) + "\n"
                       "/* What a program needs to load the group's files; tileview checks them against it. */\n"
                       "#ifndef " + macro + "_TILECONV_H\n"
                       "#define " + macro + "_TILECONV_H\n\n";
    for (const DescribedField& field : describedFields(d))
        text += "#define " + macro + "_" + field.name + " " + valueText(field, true) + "\n";
    if (d.withData) {
        text += "\n";
        const auto parts = describedParts(d.kind);
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += "extern const unsigned char " + d.prefix + "_" + parts[i].symbol + "[" +
                    std::to_string(arrayLength(d.files[i].bytes)) + "];\n";
    }
    return text + "\n#endif\n";
}

std::string include(const GroupDescription& d)
{
    const std::string macro = macroPrefix(d.prefix);
    std::string text = markLine(d.kind, false) + "\n"
                       "/* The same values for the GNU assembler (binutils-ia16): .include this file. */\n";
    for (const DescribedField& field : describedFields(d))
        text += ".equ " + macro + "_" + field.name + ", " + valueText(field, false) + "\n";
    return text;
}

// Lines of bytes: "    0x00, 0x01,", or ".byte 0x00, 0x01".
std::string byteLines(std::span<const std::uint8_t> bytes, const char* start, bool trailingComma)
{
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += bytesPerLine) {
        text += start;
        const std::size_t end = std::min(bytes.size(), at + bytesPerLine);
        for (std::size_t i = at; i < end; ++i)
            text += hexadecimalText(bytes[i], 2) + (i + 1 < end || trailingComma ? "," : "") + (i + 1 < end ? " " : "");
        text += "\n";
    }
    return text;
}

std::string dataAsC(const GroupDescription& d, std::span<const std::span<const std::uint8_t>, 3> data)
{
    std::string text = markLine(d.kind, true) + "\n/* The group's files byte for byte; the header beside it declares them. */\n";
    const auto parts = describedParts(d.kind);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += "\nconst unsigned char " + d.prefix + "_" + parts[i].symbol + "[" +
                std::to_string(arrayLength(data[i].size())) + "] = {\n";
        text += data[i].empty() ? std::string("    0x00,\n") : byteLines(data[i], "    ", true);
        text += "};\n";
    }
    return text;
}

std::string dataAsAssembler(const GroupDescription& d, std::span<const std::span<const std::uint8_t>, 3> data)
{
    std::string text = markLine(d.kind, true) + "\n/* The group's files byte for byte, for the GNU assembler "
                                                "(binutils-ia16). */\n\t.section .rodata\n";
    const auto parts = describedParts(d.kind);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string symbol = d.prefix + "_" + parts[i].symbol;
        // Words are read from the map, the palettes and the table at even addresses.
        text += "\n\t.global " + symbol + "\n\t.balign 2\n" + symbol + ":\n";
        text += byteLines(data[i], "\t.byte ", false);
    }
    return text;
}

// A palette begun is counted; colours past the screen's 16 palettes, converted as tileport
// converts them, are in none.
std::size_t paletteCountOf(std::span<const std::uint8_t> palettes, std::size_t paletteBase)
{
    return static_cast<std::size_t>(std::min<std::uintmax_t>(palettesBegun(palettes.size()), 16 - paletteBase));
}

// What backgrounds and sheets describe alike: the bases, the storage and what the files hold.
GroupDescription describedStorage(DescribedKind kind, const std::string& prefix, std::size_t tileBase,
                                  std::size_t paletteBase, bool planar, std::span<const std::uint8_t> tiles,
                                  std::span<const std::uint8_t> palettes)
{
    GroupDescription d;
    d.kind = kind;
    d.prefix = prefix;
    d.tileBase = tileBase;
    d.tileCount = tiles.size() / tileBytes;
    d.paletteBase = paletteBase;
    d.paletteCount = paletteCountOf(palettes, paletteBase);
    d.planar = planar;
    return d;
}

} // namespace

GroupDescription describeBackground(const BackgroundFacts& facts, std::span<const std::uint8_t> map,
                                    std::span<const std::uint8_t> tiles, std::span<const std::uint8_t> palettes)
{
    GroupDescription d = describedStorage(DescribedKind::background, facts.prefix, facts.tileBase, facts.paletteBase,
                                          facts.planar, tiles, palettes);
    const std::size_t entries = map.size() / bytesPerWord;
    d.widthCells = facts.shape.widthCells;
    if (d.widthCells == 0)
        while ((d.widthCells + 1) * (d.widthCells + 1) <= entries)
            ++d.widthCells;
    d.heightCells = d.widthCells == 0 ? 0 : entries / d.widthCells;
    d.screenBlocks = facts.shape.screenBlocks;
    d.files = {fileOf(map), fileOf(tiles), fileOf(palettes)};
    return d;
}

GroupDescription describeSheet(const SheetFacts& facts, std::span<const std::uint8_t> tiles,
                               std::span<const std::uint8_t> palettes, std::span<const std::uint8_t> table)
{
    GroupDescription d = describedStorage(DescribedKind::spriteSheet, facts.prefix, facts.tileBase, facts.paletteBase,
                                          facts.planar, tiles, palettes);
    d.frameCount = facts.frameCount;
    d.frameWidth = facts.frameWidth;
    d.frameHeight = facts.frameHeight;
    d.files = {fileOf(tiles), fileOf(palettes), fileOf(table)};
    return d;
}

std::vector<std::string> descriptionNames(const std::string& wscGroup, DataFormat format)
{
    std::vector<std::string> names{descriptionNameOf(wscGroup), wscGroup + ".inc"};
    if (format != DataFormat::none)
        names.push_back(wscGroup + (format == DataFormat::c ? ".c" : ".s"));
    return names;
}

std::vector<DescriptionFile> descriptionFiles(const std::string& wscGroup, const GroupDescription& description,
                                              DataFormat format,
                                              std::span<const std::span<const std::uint8_t>, 3> data)
{
    GroupDescription d = description;
    d.withData = format != DataFormat::none;
    const std::vector<std::string> names = descriptionNames(wscGroup, format);
    std::vector<DescriptionFile> files{{names[0], header(d)}, {names[1], include(d)}};
    if (format == DataFormat::c)
        files.push_back({names[2], dataAsC(d, data)});
    if (format == DataFormat::assembler)
        files.push_back({names[2], dataAsAssembler(d, data)});
    return files;
}

} // namespace tileport
