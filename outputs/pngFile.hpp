#pragma once

#include "outputs/outputFile.hpp"
#include "screen/render.hpp"

#include <string>

namespace tileport {

// Writes the picture as an 8-bit RGB PNG, as writeOutputFile writes.
void writePng(const std::string& path, const Picture& picture);

} // namespace tileport
