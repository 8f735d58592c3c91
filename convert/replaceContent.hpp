#pragma once

#include "convert/targetFile.hpp"

#include <span>

// Gives the file the new content, of its own size. Normally the bytes go to a new file in
// the same folder that then takes the file's place, so a failure or a kill at any moment
// leaves either the old content or the new. Where that cannot keep the file's identity
// (hard links, owner, group or mode that a new file cannot be given, a folder closed to
// writing, a file that is not a regular file), the bytes are written over the old ones
// through the open descriptor instead. False when a write, close or rename fails; the
// temporary file is gone by then.
[[nodiscard]] bool replaceContent(TargetFile& file, std::span<const unsigned char> content);
