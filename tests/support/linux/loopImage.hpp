#pragma once

#include <filesystem>
#include <string>

namespace tileport {

// A small file system of the given type (ext2, ext3, ...) made in an image inside the folder
// and mounted on a loop device there (root only), for cases that need what only such a file
// system does, such as having no fallocate. Other users may enter and write its folder.
class LoopImage {
public:
    LoopImage(const std::filesystem::path& inside, const std::string& type, int megabytes);
    ~LoopImage();
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    // Empty when there is none; unavailableReason() then says why.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& unavailableReason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::filesystem::path mountPoint_;
    std::string reason_;
};

} // namespace tileport
