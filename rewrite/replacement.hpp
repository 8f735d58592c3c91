#pragma once

#include "rewrite/changeCheck.hpp"
#include "rewrite/openedFile.hpp"
#include "rewrite/result.hpp"

#include <span>

namespace tileport {

// Gives the opened file these bytes: a new file in its folder, given its identity, takes its
// name in a swap kept only if it displaced the very file read, unchanged since; where the file
// system cannot swap, a plain rename after the same checks. Where a new file cannot be the file
// whole and itself, written in place (inPlaceWrite.hpp).
[[nodiscard]] RewriteResult replaceContent(OpenedFile& file, std::span<const unsigned char> content,
                                           const char* prefix, const ChangeCheck& check);

} // namespace tileport
