#pragma once

#include "sources/description.hpp"

#include <string>

namespace tileport {

// What --info says of a group's description, one fact a line: what it describes, its tiles and
// palettes, and whether the files are those it says; nothing when the group has none.
[[nodiscard]] std::string descriptionInfo(const DescribedGroup& described);

} // namespace tileport
