#pragma once

#include <filesystem>

namespace tileport {

// Inode flags of the file or folder itself (a link is not followed); each returns 0, or the
// errno of the refusal (a file system without flags, a caller without the right).
int readInodeFlags(const std::filesystem::path& path, int& flags);
// Sets or clears flags (FS_APPEND_FL, FS_SYNC_FL | FS_NODUMP_FL ...), leaving the others.
int changeInodeFlags(const std::filesystem::path& path, int flags, bool on);
// The project ID (`lsattr -p`, `chattr -p`), where the file system keeps one (xfs, ext4 made
// with the project feature).
int readProjectId(const std::filesystem::path& path, unsigned& project);
int setProjectId(const std::filesystem::path& path, unsigned project);

} // namespace tileport
