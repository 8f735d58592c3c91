#pragma once

#include "rewrite/fileDescriptor.hpp"
#include "rewrite/folders.hpp"
#include "rewrite/platform.hpp"
#include "rewrite/result.hpp"

#include <memory>
#include <string>

namespace tileport {

// A file opened to be rewritten: the one resolution of its name. Where the name was a symbolic
// link, fd is the link's target, so that a rewrite replaces the target, not the link.
struct OpenedFile {
    FileDescriptor fd;
    platform::FileStatus status;
    // The folder that held the file under name when it was opened, or null when that could not be
    // confirmed (then only fd may be written). name is the file's name as the folder spells it,
    // which on a file system that ignores case may differ from the name given.
    std::shared_ptr<const Folder> folder;
    std::string name;
    std::string givenName; // the name in the folder as given, which found the file
    // The folder ignores case yet holds another name the same as this one but for case (Wine on a
    // folder of Linux's): a rename onto the name may reach that other file.
    bool nameHasTwin = false;

    platform::Answer writing; // why the file could not be opened for writing, if it could not
};

// Opens the named file read-write where allowed, else read-only (writing then says why), and finds
// its folder. A regular file is opened as usual (a lease on it is waited for); a FIFO cannot
// hang the run.
[[nodiscard]] RewriteResult openToConvert(const std::string& name, FolderCache& folders, OpenedFile& file);

// Finds the folder that holds the opened file: the one named with it, unless the name was a link
// or something moved since it was opened; then where the system says the open file is now. The
// folder's path is resolved again here; the check of the file's name in it, against the open
// file, is what makes that safe.
void findFolder(OpenedFile& file, const std::string& given, FolderCache& folders);

[[nodiscard]] bool sameFile(const platform::FileStatus& a, const platform::FileStatus& b);

} // namespace tileport
