#pragma once

#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"
#include "sources/mapShape.hpp"

#include <string>

namespace tileport {

// How the groups' files are read, and which of the shape's and format's parts the command line
// gave, so that an array source's header supplies the rest.
struct SourceOptions {
    CompressedFiles compressed;
    // Given --palette: where the Game Boy Advance group's palette is read instead of its own.
    std::string palette;
    bool widthGiven = false;
    bool blocksGiven = false;
    bool bitsGiven = false;
    bool affineGiven = false;
    // Which of the WonderSwan Color storage options were given, so that a description supplies the rest.
    bool tilesGiven = false;
    bool tileBaseGiven = false;
    bool paletteBaseGiven = false;
};

// A Game Boy Advance background's tile depth, map kind and shape (shape.widthGiven saying
// whether the width was given), with which of the rest the command line gave.
struct GbaStorage {
    unsigned bits = 4;
    bool affine = false;
    MapShape shape;
    bool bitsGiven = false;
    bool blocksGiven = false;
};

// The storage with what an array source's header comment says in place of what the command
// line left out; an affine map makes the tiles 8-bit. A ToolError names both when an option
// given contradicts the header, and tool when the header says tiles of a depth or a map of a
// width it does not take.
[[nodiscard]] GbaStorage storageWithHeader(const GbaStorage& given, const GroupFiles& files, const std::string& tool);

// The format and shape tileview reads a group in.
struct ReadFormat {
    GroupFormat format;
    MapShape shape;
};

// The format and shape the command line gave, with the header's in place of what it left out.
// An affine map given no width has width 0, for its size to tell. A ToolError when the header
// contradicts an option, or says 8-bit tiles or an affine map of WonderSwan Color files.
[[nodiscard]] ReadFormat formatWithHeader(const GroupFormat& format, const MapShape& shape,
                                          const SourceOptions& source, const GroupFiles& files);

// The header's map kind as it says it: "regular map (flat)", "regular map (in SBBs)", "affine map".
[[nodiscard]] std::string mapKindText(ArrayHeader::MapKind kind);

// The header's map size as messages say it: "64 x 32 cells".
[[nodiscard]] std::string mapSizeText(const ArrayHeader& header);

} // namespace tileport
