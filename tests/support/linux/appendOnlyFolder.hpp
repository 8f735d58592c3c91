#pragma once

#include "tests/support/linux/ext4Folder.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace tileport {

// A folder "log" inside the given one, made append-only (no rename or removal in it): on the
// tests' own file system where it takes the flag, else on ext4 (see Ext4Folder). The flag is
// taken off again at the end, so that the folder can be removed.
class AppendOnlyFolder {
public:
    explicit AppendOnlyFolder(const std::filesystem::path& inside);
    ~AppendOnlyFolder();
    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;

    // Empty when there is none; unavailableReason() then says why.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& unavailableReason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
    std::optional<Ext4Folder> ext4_;
};

} // namespace tileport
