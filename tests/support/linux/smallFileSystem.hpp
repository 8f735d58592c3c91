#pragma once

#include <filesystem>
#include <string>

namespace tileport {

// A small file system of its own (tmpfs), mounted on a new folder, for the cases of a full disk.
// Only root may mount; mounted() then says false and unavailableReason() why.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& mountPoint, const std::string& size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string& unavailableReason() const { return reason_; }

private:
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    std::string reason_;
};

// Fills the file system that holds the folder with a file of that name, until it takes no more.
void fillUp(const std::filesystem::path& filler);

} // namespace tileport
