#pragma once

#include "sources/groupFiles.hpp"
#include "sources/groupFormat.hpp"

#include <string>

namespace tileport {

// 8-bit tiles read as 4-bit are a mistake tileport cannot see. For Game Boy Advance files read
// as 4-bit whose tile file is whole 64-byte tiles, no more than entries can name, and whose map
// uses only the first half of it read as 4-bit: a "tileview: note: " line that says the tiles
// look 8-bit and names tileconv --bits 8. Otherwise nothing.
[[nodiscard]] std::string eightBitNote(const std::string& group, const GroupFiles& files, const GroupFormat& format);

// Whether Game Boy Advance files read as 4-bit look like 8-bit tiles, by the rule above.
[[nodiscard]] bool looksEightBit(const GroupFiles& files);

} // namespace tileport
