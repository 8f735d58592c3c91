#pragma once

// Rewriting a file safely, in a folder others may write to. One rewrite reads top to bottom in
// rewrite.cpp; the temporary file is temporaryFile.cpp, the identity identity.cpp. Invariants:
// - A name is resolved once, when the file is opened (links followed by the kernel, with its
//   protections). Every later step works from the descriptors opened then: the file's and that
//   of the folder that held it under that name. No path is resolved again.
// - The file ends with its old content or its new, never a mix, unless it is written in place
//   (below), and never with someone else's change lost: a file changed since it was opened is
//   left as the other writer left it, and the rewrite fails (changed).
// - The new content goes to a new file in the same folder, given the old one's identity
//   (identity.hpp), which takes the file's name in a swap that is kept only if it displaced the
//   very file that was read, unchanged since. Where the file system cannot swap (any "not
//   supported here" answer), a plain rename takes its place after the same checks.
// - Where a new file cannot be the file whole and itself (several hard links, an identity it
//   cannot be given, a folder closed to new files or to renames, a mount point, not a regular
//   file), the bytes are written over the old ones through the open descriptor, once it is sure
//   that nobody changed the file, that the write can finish (file-size limit, room for every
//   block) and that what writing takes (set-ID bits, capabilities) can be given back, with
//   signals held. Should giving it back fail even so, the old bytes are written back and the
//   rewrite fails.
// - No temporary file outlives the call, nor a signal that ends the process (SIGKILL aside):
//   signals are held while it has a name (temporaryFile.hpp). The one exception is stranded: if
//   a displaced file can be put back neither by a second swap nor by a rename, the name keeps
//   the new content, the displaced file keeps the temporary's name, and the rewrite fails
//   (writeFailed); nothing is removed.
// - Nothing here prints or ends the process: every step returns a RewriteResult, with the
//   system's reason where there is one.

#include "convert/rewrite/result.hpp"

#include <span>
#include <string>

namespace tileport {

using BufferConversion = void (*)(std::span<unsigned char>);

// Reads the named file whole, converts the buffer, and gives the file the converted bytes.
[[nodiscard]] RewriteResult rewriteFile(const std::string& name, BufferConversion convert);

// Gives the named file exactly these bytes, as a picture is written. A name that is not a
// regular file of a folder (a device, a FIFO, a name reached through /proc/self/fd such as
// /dev/stdout) is written through, as `cat > name` would; an existing file is replaced as above,
// keeping its identity; a new one gets what any new file gets there (umask, default ACL).
[[nodiscard]] RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content);

} // namespace tileport
