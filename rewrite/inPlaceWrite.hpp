#pragma once

#include "rewrite/changeCheck.hpp"
#include "rewrite/openedFile.hpp"
#include "rewrite/result.hpp"

#include <span>

namespace tileport {

// Writes the bytes over the old ones through the open descriptor, which keeps the file whatever
// it is: its inode, links and identity (what writing takes is given back). Only once it is sure
// that nobody changed the file, that what writing takes can be given back, and with signals
// held. Where the write cannot finish (no room, the file-size limit), the file keeps its old
// content: room is reserved first, and on a file system that copies on write, where reserving
// promises nothing, the bytes are written to a new file first and its blocks given to the file
// in one step. Should a write fail even so, the old bytes are written back.
[[nodiscard]] RewriteResult writeInPlace(OpenedFile& file, std::span<const unsigned char> content,
                                         const ChangeCheck& check);

} // namespace tileport
