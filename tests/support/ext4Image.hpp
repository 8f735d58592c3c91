#pragma once

#include <filesystem>
#include <string>

// A small ext4 file system in an image file, mounted through a loop device (as root), for
// cases that need what the tests' own file system may lack, such as inode flags.
class Ext4Image {
public:
    // Makes the image and mounts it at the folder; check mounted() and why().
    explicit Ext4Image(const std::filesystem::path& mountPoint);
    ~Ext4Image();
    Ext4Image(const Ext4Image&) = delete;
    Ext4Image& operator=(const Ext4Image&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string& why() const { return why_; }

private:
    std::filesystem::path mountPoint_;
    std::filesystem::path image_;
    bool mounted_ = false;
    std::string why_;
};
