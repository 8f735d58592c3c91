#include "tests/support/linux/loopImage.hpp"

#include <cstdlib>
#include <sys/mount.h>
#include <unistd.h>

namespace tileport {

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

LoopImage::LoopImage(const fs::path& inside, const std::string& type, int megabytes)
{
    if (::geteuid() != 0) {
        reason_ = "mounting a " + type + " image on a loop device needs root";
        return;
    }
    const fs::path image = inside / (type + ".img");
    const fs::path point = inside / type;
    fs::create_directory(point);
    const std::string make = "truncate -s " + std::to_string(megabytes) + "M " + quoted(image) + " && mkfs." + type +
                             " -q -F " + quoted(image) + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        reason_ = "cannot make a " + type + " image (mkfs." + type + " from e2fsprogs)";
        return;
    }
    // Mounted as that type, not by a driver that would give it what it lacks (ext4 for ext3).
    const std::string mount = "mount -t " + type + " -o loop " + quoted(image) + " " + quoted(point) + " >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
        reason_ = "the machine refuses to mount a " + type + " image on a loop device";
        return;
    }
    mountPoint_ = point;
    path_ = point / "work";
    fs::create_directory(path_);
    fs::permissions(path_, fs::perms(0777));
}

LoopImage::~LoopImage()
{
    if (!mountPoint_.empty())
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

} // namespace tileport
