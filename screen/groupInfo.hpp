#pragma once

#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"
#include "sources/mapShape.hpp"

#include <string>

namespace tileport {

// What a group is, as far as its bytes tell, one fact a line: the files, the tiles and palettes
// the map names read in each layout, whether the tiles look 8-bit, the shapes the map allows,
// the layout it reads as, and an array source's header. gbaFormat is how Game Boy Advance files
// are read: 8-bit or affine where the header says so. An affine map's shape of width 0 is the
// square its size tells. wscFormat is how WonderSwan Color files are read: planar or from a base
// where a description says so. notASource, where not empty, is why tileconv takes the group as no
// source at all (it wrote it), said in place of what it would write.
[[nodiscard]] std::string groupInfo(const GroupFiles& files, const GroupFormat& gbaFormat, const MapShape& shape,
                                    const GroupFormat& wscFormat = GroupFormat{Layout::wsc},
                                    const std::string& notASource = {});

} // namespace tileport
