#pragma once

#include <filesystem>
#include <string>

namespace tileport {

// A small file system of the given type made in an image inside the folder and mounted on a
// loop device there (root only), for cases that need what only such a file system does, such as
// having no fallocate (ext2, ext3), copy on write (btrfs), whole-second timestamps (ext4 made with
// "-I 128"), or names told apart without case (exfat and vfat, served through FUSE, as this
// kernel may have no driver of its own for them). makeOptions go to mkfs.TYPE. Other users may
// enter and write its folder.
class LoopImage {
public:
    LoopImage(const std::filesystem::path& inside, const std::string& type, int megabytes,
              const std::string& makeOptions = "");
    ~LoopImage();
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    // Empty when there is none; unavailableReason() then says why.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& unavailableReason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::filesystem::path mountPoint_;
    std::string loopDevice_; // set up here for a FUSE driver, detached at the end
    std::string reason_;
};

} // namespace tileport
