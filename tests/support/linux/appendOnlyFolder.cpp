#include "tests/support/linux/appendOnlyFolder.hpp"

#include "tests/support/linux/inodeFlags.hpp"

#include <cstring>
#include <linux/fs.h>

namespace tileport {

namespace fs = std::filesystem;

AppendOnlyFolder::AppendOnlyFolder(const fs::path& inside)
{
    fs::path folder = inside / "log";
    fs::create_directory(folder);
    const int refused = changeInodeFlags(folder, FS_APPEND_FL, true);
    if (refused == 0) {
        path_ = folder;
        return;
    }
    // The tests' file system may not take inode flags; ext4 does.
    ext4_.emplace(inside);
    if (ext4_->path().empty()) {
        reason_ = "the append-only flag is refused here (" + std::string(std::strerror(refused)) + ") and " +
                  ext4_->unavailableReason();
        return;
    }
    folder = ext4_->path() / "log";
    fs::create_directory(folder);
    if (const int refusedOnExt4 = changeInodeFlags(folder, FS_APPEND_FL, true); refusedOnExt4 != 0) {
        reason_ = "the append-only flag is refused even on ext4: " + std::string(std::strerror(refusedOnExt4));
        return;
    }
    path_ = folder;
}

AppendOnlyFolder::~AppendOnlyFolder()
{
    if (!path_.empty())
        changeInodeFlags(path_, FS_APPEND_FL, false);
}

} // namespace tileport
