#pragma once

#include "rewrite/fileDescriptor.hpp"
#include "rewrite/result.hpp"

#include <memory>
#include <string>

namespace tileport {

// A folder opened to make, rename and remove files in, as it was when its path was resolved.
struct Folder {
    FileDescriptor fd;
    std::string path;
    // Known once a name with its letters' case turned over was not found there: a folder either
    // tells case apart for every name or for none.
    mutable bool tellsCaseApart = false;
};

// Whether the folder takes no renames nor removals now (its flags may change between files);
// where the system cannot tell, the renames themselves will.
[[nodiscard]] bool refusesRenames(const Folder& folder);

// The folder of the last file, kept open for the next: a batch works in a few folders. Reusing
// it is as safe as opening it again, since only the check of the file's name in it lets a new
// file be made there. Owned by the batch; a rewrite keeps its own share of the folder it uses,
// which a later lookup cannot close.
class FolderCache {
public:
    FolderCache() = default;
    // Kept from the start: a batch whose folder was opened once works in it alone (prepare in
    // wholeFile.hpp refuses a name that now leads elsewhere).
    explicit FolderCache(std::shared_ptr<const Folder> held) : last_(std::move(held)) {}

    // The folder at path: the one kept, unless afresh, or opened now (null with the reason).
    [[nodiscard]] std::shared_ptr<const Folder> open(const std::string& path, bool afresh, RewriteResult& why);
    [[nodiscard]] bool holds(const std::string& path) const noexcept { return last_ && last_->path == path; }

private:
    std::shared_ptr<const Folder> last_;
};

} // namespace tileport
