#pragma once

#include "tests/support/linux/loopImage.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace tileport {

// A folder on ext4, for cases that need its ACLs, extended attributes and inode flags: in the
// given folder when that is on ext4, else (as root) on an ext4 image mounted on a loop device
// inside it. Other users may enter and write it, as a ScratchFolder.
class Ext4Folder {
public:
    explicit Ext4Folder(const std::filesystem::path& inside);

    // Empty when there is none; unavailableReason() then says why.
    [[nodiscard]] const std::filesystem::path& path() const { return image_ ? image_->path() : path_; }
    [[nodiscard]] const std::string& unavailableReason() const { return image_ ? image_->unavailableReason() : reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
    std::optional<LoopImage> image_;
};

} // namespace tileport
