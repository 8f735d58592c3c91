#pragma once

#include "convert/rewrite/fileDescriptor.hpp"

#include <string>
#include <sys/stat.h>

namespace tileport {

// A file opened for conversion, its name resolved once. Where the name was a symbolic link,
// fd is the link's target, so that a rewrite replaces the target, not the link.
struct OpenedFile {
    FileDescriptor fd;
    // The folder that held the file when it was opened, and the file's name there; closed when
    // that folder could not be confirmed (then only fd may be written).
    FileDescriptor folder;
    std::string name;
    struct stat status {};
    bool writable = false;
    // The folder could not be opened for want of descriptors or memory: not a reason to give up
    // the safe rewrite.
    bool folderLacksResources = false;
};

// Opens the named file read-write where allowed, else read-only (writable false), following
// symbolic links as the kernel does for any program. A regular file is opened as usual (a lease
// on it is waited for); a FIFO cannot hang the run. fd is closed on failure.
[[nodiscard]] OpenedFile openFile(const std::string& name);

// True while the name in the folder still names the file that was opened, and the file's size,
// modification and change times are what they were then: nobody else has written it.
[[nodiscard]] bool unchangedSinceOpened(const OpenedFile& file);

// True while the file's size and modification time are what they were when it was opened (a
// rename moves its change time, not these).
[[nodiscard]] bool unwrittenSinceOpened(const OpenedFile& file);

[[nodiscard]] bool sameFile(const struct stat& a, const struct stat& b);

} // namespace tileport
