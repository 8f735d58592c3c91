#pragma once

#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"
#include "sources/mapShape.hpp"

#include <string>

namespace tileport {

// WonderSwan Color files that cannot be drawn as read, or that differ from their source, are
// often read without an option they need: planar tiles read as packed (or the other way), or
// entries that name tiles or palettes from a base on. These say the option, "(read with
// --tiles planar?)", only when the files read with it fit (every tile and palette the map names
// is in its file) or, beside their source, show the same screen; nothing otherwise, and nothing
// for Game Boy Advance files.
[[nodiscard]] std::string fittingReadingHint(const GroupFiles& files, const GroupFormat& format,
                                             const MapShape& shape);
[[nodiscard]] std::string agreeingReadingHint(const GroupFiles& gba, const GroupFormat& gbaFormat,
                                              const GroupFiles& wsc, const GroupFormat& wscFormat,
                                              const MapShape& shape);

} // namespace tileport
