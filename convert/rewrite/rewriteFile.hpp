#pragma once

// Rewriting a file in place, safely, in a folder others may write to. The invariants:
// - A name is resolved once, when the file is opened (links followed by the kernel, with its
//   protections). Every later step works from the descriptors opened then: the file's and that
//   of the folder that held it. No path is resolved again.
// - The file ends with its old content or its new, never a mix, unless it is written in place
//   (see replaceContent.hpp), and never with content someone else wrote meanwhile being lost:
//   a file changed since it was opened is left as it is and the rewrite fails.
// - The file keeps its identity: owner, group, mode bits, access control list, extended
//   attributes and inode flags.
// - No temporary file outlives the call, nor a signal that ends the process (SIGKILL aside).
// - Nothing here prints or ends the process: every step returns what happened.

#include <optional>
#include <span>
#include <string>

namespace tileport {

enum class RewriteFailure {
    open,           // no such file, not allowed to read it, a folder
    allocate,       // no memory for the file, or its size cannot be measured
    openForWriting, // the file may be read but not written
    read,           // reading failed part-way, or someone else changed the file meanwhile
    write,          // writing the new content failed; the file keeps its old content
};

using BufferConversion = void (*)(std::span<unsigned char>);

// Reads the named file whole, converts the buffer, and gives the file the converted bytes.
[[nodiscard]] std::optional<RewriteFailure> rewriteFile(const std::string& name, BufferConversion convert);

} // namespace tileport
