#pragma once

#include <filesystem>

// Sets or clears an inode flag (FS_APPEND_FL, FS_IMMUTABLE_FL ...); 0, or the errno of the
// refusal (a file system without flags, a caller without the right).
int changeInodeFlag(const std::filesystem::path& path, int flag, bool on);
