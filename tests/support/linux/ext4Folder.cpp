#include "tests/support/linux/ext4Folder.hpp"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

// ext2, ext3 and ext4 share the magic; all three keep ACLs, attributes and these flags.
bool onExt4(const fs::path& folder)
{
    struct statfs status {};
    return ::statfs(folder.c_str(), &status) == 0 && status.f_type == EXT4_SUPER_MAGIC;
}

} // namespace

Ext4Folder::Ext4Folder(const fs::path& inside)
{
    if (onExt4(inside)) {
        path_ = inside / "ext4";
        fs::create_directory(path_);
        fs::permissions(path_, fs::perms(0777));
        return;
    }
    if (::geteuid() != 0) {
        reason_ = "the temporary folder is not on ext4, and mounting an ext4 image needs root";
        return;
    }
    image_.emplace(inside, "ext4", 32);
}

} // namespace tileport
