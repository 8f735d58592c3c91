#pragma once

#include "convert/errorOut.hpp"
#include "rewrite/folders.hpp"

#include <string>

namespace tileport {

// Each rewrites the named file in place, or ends the process through errorOut, with the folders a
// batch keeps open from one file to the next.
void fixMap(const std::string& name, FolderCache& folders);
void fixTiles(const std::string& name, FolderCache& folders);
void fixPalette(const std::string& name, FolderCache& folders);

} // namespace tileport
