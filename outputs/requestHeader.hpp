#pragma once

#include "tileconv/options.hpp"
#include "sources/groupFiles.hpp"

namespace tileport {

// The options with what an array source's header comment says in place of what the command
// line left out. A ToolError names both when an option given contradicts the header.
[[nodiscard]] BackgroundOptions withHeader(const ConvOptions& options, const GroupFiles& files);

} // namespace tileport
