#pragma once

#include <filesystem>
#include <string>

namespace tileport {

// A folder on ext4, for cases that need its ACLs, extended attributes and inode flags: in the
// given folder when that is on ext4, else (as root) on an ext4 image mounted on a loop device
// inside it. Other users may enter and write it, as a ScratchFolder.
class Ext4Folder {
public:
    explicit Ext4Folder(const std::filesystem::path& inside);
    ~Ext4Folder();
    Ext4Folder(const Ext4Folder&) = delete;
    Ext4Folder& operator=(const Ext4Folder&) = delete;

    // Empty when there is none; unavailableReason() then says why.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& unavailableReason() const { return reason_; }

private:
    void mountImage(const std::filesystem::path& inside);

    std::filesystem::path path_;
    std::filesystem::path mountPoint_;
    std::string reason_;
};

} // namespace tileport
