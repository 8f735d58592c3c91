#pragma once

#include "convert/mapCells.hpp"
#include "sources/groupFiles.hpp"

namespace tileport {

// The shape of an affine map given no width (widthCells 0): one of the Game Boy Advance's
// square affine screens, 16, 32, 64 or 128 cells a side, told by the file's size. A ToolError
// when it is none of them.
[[nodiscard]] MapShape affineShape(const LoadedFile& map, MapShape shape);

// A ToolError when the map file is not a whole number of rows of widthCells entries of
// entryBytes each, or with screen blocks, of rows of blocks.
void checkMapShape(const GroupFiles& files, const MapShape& shape, std::size_t entryBytes = bytesPerWord);

} // namespace tileport
