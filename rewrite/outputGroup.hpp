#pragma once

#include "rewrite/folders.hpp"
#include "rewrite/result.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// One file of a group to be written: its name and its bytes.
struct OutputFile {
    std::string name;
    std::span<const unsigned char> content;
};

// What became of a group's write.
struct GroupWritten {
    RewriteResult result;   // done, or why the group could not be written (and leftNew what it left)
    std::size_t output = 0; // the file the failure is of
    bool locked = false;    // the lock was there already, another run's: nothing was done
    // Files left with their new bytes where the group could not be put back as it was, each with
    // where its old bytes are kept (empty: nowhere).
    struct LeftNew {
        std::size_t output;
        std::string oldKeptAs;
    };
    std::vector<LeftNew> leftNew;

    [[nodiscard]] bool ok() const noexcept { return result.ok(); }
};

// Gives every file of the group its bytes, or none of them, as far as the file systems allow:
//
// - The lock (unless empty), a file made only if its name is free, is taken first and removed
//   last, and signals are held from before it is made until it is gone, so that two runs never
//   write one group at once. Where it exists already, nothing is done (locked). Where the folder
//   takes no new file at all (a read-only mount, a folder closed to the caller), there is no
//   lock; each file is then written in place.
// - Every file is made ready first, in the order given (prepare in wholeFile.hpp): its name
//   opened, its new bytes written in full into a new file beside it. A failure there leaves
//   every file of the group as it was.
// - Then, with signals held, each takes its name in a way that keeps the file it replaces
//   whole under another name (a swap; a second link and a rename over it; or a name that was
//   free); after them, in this order, those that cannot be placed so: a rename with no second
//   name for the old file, a file made under its free name, one written over in place (a second
//   hard link, a folder that takes no renames, one that no new file can be made in), one written
//   through (a device, a FIFO). A failure puts back every file placed before it, in the reverse
//   order, and only once all are placed are the old files removed.
// - A power cut between two places can leave some files new and the rest old, and the old ones
//   under the temporaries' names; a write in place, like any, may be cut part-way.
[[nodiscard]] GroupWritten writeGroup(std::span<const OutputFile> files, const std::string& lock, const char* prefix,
                                      FolderCache& folders);

} // namespace tileport
