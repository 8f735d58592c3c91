#include "tests/support/ext4Folder.hpp"

#include <cstdlib>
#include <linux/magic.h>
#include <sys/mount.h>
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

std::string quoted(const fs::path& path)
{
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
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
    mountImage(inside);
}

void Ext4Folder::mountImage(const fs::path& inside)
{
    const fs::path image = inside / "ext4.img";
    const fs::path point = inside / "ext4";
    fs::create_directory(point);
    const std::string make = "truncate -s 32M " + quoted(image) + " && mkfs.ext4 -q -F " + quoted(image) +
                             " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        reason_ = "cannot make an ext4 image (mkfs.ext4 from e2fsprogs)";
        return;
    }
    // mount -o loop picks a free loop device and frees it again on unmount.
    const std::string mount = "mount -o loop " + quoted(image) + " " + quoted(point) + " >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
        reason_ = "the machine refuses to mount an ext4 image on a loop device";
        return;
    }
    mountPoint_ = point;
    path_ = point / "work";
    fs::create_directory(path_);
    fs::permissions(path_, fs::perms(0777));
}

Ext4Folder::~Ext4Folder()
{
    if (!mountPoint_.empty())
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

} // namespace tileport
