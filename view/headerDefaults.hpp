#pragma once

#include "view/groupFiles.hpp"
#include "view/mapShape.hpp"
#include "view/options.hpp"

namespace tileport {

// The shape the command line gave, with what an array source's header comment says in place of
// what the line leaves out. A ViewError names both when they disagree.
[[nodiscard]] MapShape shapeWithHeader(const MapShape& given, const SourceOptions& source, const GroupFiles& files);

// A ViewError when the header says the tiles are not the 4-bit ones a regular map names.
void refuseUndrawableHeader(const GroupFiles& files);

// The header's map kind as it says it: "regular map (flat)", "regular map (in SBBs)", "affine map".
[[nodiscard]] std::string mapKindText(ArrayHeader::MapKind kind);

} // namespace tileport
