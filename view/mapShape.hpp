#pragma once

#include "convert/mapCells.hpp"
#include "view/groupFiles.hpp"

namespace tileport {

// A ViewError when the map file is not a whole number of rows of widthCells entries, or with
// screen blocks, of rows of blocks.
void checkMapShape(const GroupFiles& files, const MapShape& shape);

} // namespace tileport
