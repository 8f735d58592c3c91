#pragma once

#include "rewrite/changeCheck.hpp"
#include "rewrite/openedFile.hpp"
#include "rewrite/stepResult.hpp"
#include "rewrite/temporaryFile.hpp"

#include <memory>
#include <span>

namespace tileport {

// Gives the opened file these bytes: a new file in its folder, given its identity, takes its
// name in a swap kept only if it displaced the very file read, unchanged since; where the file
// system cannot swap, a plain rename after the same checks. Where a new file cannot be the file
// whole and itself, written in place (inPlaceWrite.hpp).
[[nodiscard]] RewriteResult replaceContent(OpenedFile& file, std::span<const unsigned char> content,
                                           const char* prefix, const ChangeCheck& check);

// The steps of that, for a writer that places several files as one:
// The new bytes in a new file of the opened file's folder, given its identity, written and
// settled (signals held from then on): done with made set; nextWay where a new file cannot be
// the file whole and itself, which is then written in place; else the failure.
[[nodiscard]] StepResult stageReplacement(const OpenedFile& file, std::span<const unsigned char> content,
                                             const char* prefix, std::unique_ptr<TemporaryFile>& made);
// Whether the name given still finds the file read. A plain rename, unlike the swap, cannot tell
// afterwards what it displaced, so this is asked just before it. The name given, not the folder's
// spelling: a file system through FUSE may number the file otherwise under another spelling.
[[nodiscard]] bool stillNamed(const OpenedFile& file);
// Where the swap cannot be had: the settled temporary renamed over the file, under the folder's
// spelling; nextWay where the rename is refused and writing in place is left.
[[nodiscard]] StepResult renameOnto(OpenedFile& file, TemporaryFile& temporary);

} // namespace tileport
