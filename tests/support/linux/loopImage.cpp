#include "tests/support/linux/loopImage.hpp"

#include <array>
#include <cstdio>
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

bool servedThroughFuse(const std::string& type)
{
    return type == "exfat" || type == "vfat";
}

// What mkfs.TYPE takes to write over an image without asking, and to say little.
std::string forceOptions(const std::string& type)
{
    if (type.starts_with("ext"))
        return "-q -F";
    if (type == "btrfs" || type == "xfs")
        return "-q -f";
    return "";
}

// The loop device losetup attached the image to, or empty.
std::string attachLoopDevice(const fs::path& image)
{
    const std::string command = "losetup -f --show " + quoted(image) + " 2>/dev/null";
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr)
        return {};
    std::array<char, 256> line{};
    std::string device = std::fgets(line.data(), line.size(), output) != nullptr ? line.data() : "";
    const int status = ::pclose(output);
    while (!device.empty() && device.back() == '\n')
        device.pop_back();
    return status == 0 ? device : std::string();
}

} // namespace

LoopImage::LoopImage(const fs::path& inside, const std::string& type, int megabytes, const std::string& makeOptions)
{
    const std::string described = type + (makeOptions.empty() ? "" : " (" + makeOptions + ")");
    if (::geteuid() != 0) {
        reason_ = "mounting a " + described + " image on a loop device needs root";
        return;
    }
    const fs::path image = inside / (type + ".img");
    const fs::path point = inside / type;
    fs::create_directory(point);
    const std::string make = "truncate -s " + std::to_string(megabytes) + "M " + quoted(image) + " && mkfs." + type +
                             " " + forceOptions(type) + " " + makeOptions + " " + quoted(image) + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        reason_ = "cannot make a " + described + " image (mkfs." + type + ")";
        return;
    }
    std::string mount;
    if (type == "exfat") {
        // Its FUSE driver, run by root, wants a block device.
        loopDevice_ = attachLoopDevice(image);
        if (loopDevice_.empty()) {
            reason_ = "cannot attach an exfat image to a loop device";
            return;
        }
        mount = "mount.exfat-fuse " + loopDevice_ + " " + quoted(point);
    } else if (type == "vfat") {
        mount = "fusefat -o rw+,allow_other " + quoted(image) + " " + quoted(point);
    } else {
        // Mounted as that type, not by a driver that would give it what it lacks (ext4 for ext3).
        mount = "mount -t " + type + " -o loop " + quoted(image) + " " + quoted(point);
    }
    if (std::system((mount + " >/dev/null 2>&1").c_str()) != 0) {
        reason_ = servedThroughFuse(type) ? "the machine refuses to mount a " + described +
                                                " image through FUSE (exfat-fuse, fusefat, /dev/fuse)"
                                          : "the machine refuses to mount a " + described + " image on a loop device";
        return;
    }
    mountPoint_ = point;
    path_ = point / "work";
    fs::create_directory(path_);
    // exfat and vfat keep no permission bits: every file there is open to all already.
    std::error_code ignored;
    fs::permissions(path_, fs::perms(0777), ignored);
}

LoopImage::~LoopImage()
{
    if (!mountPoint_.empty())
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
    // Freed once the FUSE driver lets go of it.
    if (!loopDevice_.empty())
        (void)std::system(("losetup -d " + loopDevice_ + " >/dev/null 2>&1").c_str());
}

} // namespace tileport
