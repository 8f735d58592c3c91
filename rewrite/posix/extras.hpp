#pragma once

// The calls in which Linux (linux/) and the other POSIX systems (generic/) differ, for the
// calls they share (posix/).

#include "rewrite/platform.hpp"

#include <sys/stat.h>

namespace tileport::platform::posix {

// The descriptor a handle is on these systems.
[[nodiscard]] inline int fdOf(Native handle) noexcept
{
    return static_cast<int>(handle);
}

[[nodiscard]] FileStatus statusFrom(const struct stat& status);

// Whether the two statuses are of one file: the same device and number.
[[nodiscard]] inline bool sameNode(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The open file again, for reading and writing, opened by its name: kept only if that finds the
// very same file.
[[nodiscard]] Answer reopenByName(int file, const std::string& name, Native& reopened);

// Opens the named file read-only where the read-write open was refused, without waiting on a
// FIFO, as the one resolution of the name whose file is used.
[[nodiscard]] int openReadOnly(const std::string& name);

// Opens the folder above the open folder, by its "..", for nothing but its status and the next
// step up; -1 with errno set where it cannot.
[[nodiscard]] int openParent(int folder);

// Gives copy the access control list, extended attributes, inode flags and project of original;
// listGiven says whether an access control list or attribute was given or taken away (then the
// mode must be set again after it).
[[nodiscard]] bool giveAttributes(int original, const FileStatus& status, int copy, bool& listGiven);

// A file capability: read (empty when there is none), set again, removed.
[[nodiscard]] Answer readCapability(int fd, std::vector<unsigned char>& capability);
[[nodiscard]] Answer setCapability(int fd, const std::vector<unsigned char>& capability, bool replaceOnly);
void removeCapability(int fd);

} // namespace tileport::platform::posix
