#pragma once

#include "convert/fileDescriptor.hpp"

#include <string>
#include <sys/stat.h>

// A file opened for conversion. path names the file itself: where the name given was a
// symbolic link, the link's target, so that a rewrite replaces the target, not the link.
struct TargetFile {
    FileDescriptor fd;
    std::string path;
    struct stat status {};
    bool writable = false;
};

// Opens the named file read-write where allowed, else read-only (writable false).
// fd is closed on failure.
[[nodiscard]] TargetFile openTargetFile(const std::string& name);
