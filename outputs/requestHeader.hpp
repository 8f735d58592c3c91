#pragma once

#include "outputs/conversionRequest.hpp"
#include "sources/groupFiles.hpp"

namespace tileport {

// The request's options with what an array source's header comment says in place of those not
// given. A ToolError names both when an option given contradicts the header.
[[nodiscard]] BackgroundOptions withHeader(const ConversionRequest& request, const GroupFiles& files);

} // namespace tileport
