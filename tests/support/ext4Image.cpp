#include "tests/support/ext4Image.hpp"

#include <cstdlib>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path)
{
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

} // namespace

Ext4Image::Ext4Image(const fs::path& mountPoint)
    : mountPoint_(mountPoint), image_(mountPoint.string() + ".img")
{
    if (::geteuid() != 0) {
        why_ = "mounting an ext4 image needs root";
        return;
    }
    fs::create_directories(mountPoint_);
    const std::string make = "truncate -s 16M " + quoted(image_) + " && mkfs.ext4 -q -F " + quoted(image_) +
                             " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        why_ = "mkfs.ext4 could not make an image (is e2fsprogs installed?)";
        return;
    }
    const std::string mount = "mount -o loop " + quoted(image_) + " " + quoted(mountPoint_) + " >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
        why_ = "the ext4 image could not be mounted through a loop device";
        return;
    }
    mounted_ = true;
}

Ext4Image::~Ext4Image()
{
    if (mounted_)
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove(image_, ignored);
}
