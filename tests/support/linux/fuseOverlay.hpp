#pragma once

#include <filesystem>
#include <string>

namespace tileport {

// An overlay served through FUSE (fuse-overlayfs, as rootless containers mount one), its layers
// in a folder of the file system under test and mounted on a new folder beside them (root only).
// Writes through it reach the lower file system only as the daemon passes them on: its free
// room is the lower one's, but it reports no copy on write of its own.
class FuseOverlay {
public:
    explicit FuseOverlay(const std::filesystem::path& inside);
    ~FuseOverlay();
    FuseOverlay(const FuseOverlay&) = delete;
    FuseOverlay& operator=(const FuseOverlay&) = delete;

    // Empty when there is none; unavailableReason() then says why.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& unavailableReason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
};

} // namespace tileport
