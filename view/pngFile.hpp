#pragma once

#include "view/render.hpp"

#include <string>

namespace tileport {

// The output name that means standard output.
inline constexpr const char* standardOutputName = "-";

// Writes the picture as an 8-bit RGB PNG. A file appears whole or not at all: it is
// written beside the target under a temporary name and renamed into place.
void writePng(const std::string& path, const Picture& picture);

} // namespace tileport
