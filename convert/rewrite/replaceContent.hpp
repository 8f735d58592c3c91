#pragma once

#include "convert/rewrite/openedFile.hpp"

#include <span>

namespace tileport {

enum class Replacement {
    done,
    refused, // the file would lose what a caller without privilege cannot give back
    changed, // someone else changed the file since it was opened; it is left as they left it
    failed,  // a write, close or rename failed; the file keeps its old content
};

// Gives the file the new content, of its own size. Normally the bytes go to a new file in the
// folder that held the file, which takes on the file's identity and then its name, in a swap
// that is kept only if it displaced the very file that was read, unwritten since; so a failure
// or a kill at any moment leaves either the old content or the new, and never hides another
// writer's change. Where that cannot
// keep the file whole and itself (several hard links, identity a new file cannot be given, a
// folder closed to new files or to renames, a file that is a mount point or not a regular file),
// the bytes are written over the old ones through the open descriptor instead, once it is sure
// the write can finish, with signals held back. No temporary file is left behind in any case.
[[nodiscard]] Replacement replaceContent(OpenedFile& file, std::span<const unsigned char> content);

} // namespace tileport
