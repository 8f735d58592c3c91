#pragma once

#include "convert/errorOut.hpp"

#include <string>

namespace tileport {

// Each rewrites the named file in place, or ends the process through errorOut.
void fixMap(const std::string& name);
void fixTiles(const std::string& name);
void fixPalette(const std::string& name);

} // namespace tileport
