#include "tests/support/linux/fuseOverlay.hpp"

#include <cstdlib>
#include <sys/mount.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

FuseOverlay::FuseOverlay(const fs::path& inside)
{
    if (::geteuid() != 0) {
        reason_ = "mounting fuse-overlayfs for other users' files needs root";
        return;
    }
    for (const char* layer : {"lower", "upper", "layerWork", "overlay"})
        fs::create_directories(inside / layer);
    const fs::path point = inside / "overlay";
    const std::string mount = "fuse-overlayfs -o lowerdir=" + (inside / "lower").string() + ",upperdir=" +
                              (inside / "upper").string() + ",workdir=" + (inside / "layerWork").string() + " " +
                              point.string() + " >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
        reason_ = "the machine refuses to mount fuse-overlayfs (is it installed? /dev/fuse?)";
        return;
    }
    path_ = point;
}

FuseOverlay::~FuseOverlay()
{
    if (!path_.empty())
        ::umount2(path_.c_str(), MNT_DETACH);
}

} // namespace tileport
