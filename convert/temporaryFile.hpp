#pragma once

#include "convert/fileDescriptor.hpp"

#include <optional>
#include <string>
#include <string_view>

// A new file made beside a target, removed when dropped, or when the process is stopped by
// SIGINT, SIGTERM or SIGHUP, unless it has taken the target's place.
class TemporaryFile {
public:
    // Makes prefix + six random characters in the target's folder, exclusively, mode 0600.
    // Returns 0, or the errno of the failure with made left empty.
    [[nodiscard]] static int create(const std::string& target, std::string_view prefix,
                                    std::optional<TemporaryFile>& made);

    TemporaryFile(std::string path, FileDescriptor fd);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    [[nodiscard]] bool close() noexcept { return fd_.close(); }
    // Renames the file over the target; false, with errno set, when that fails.
    [[nodiscard]] bool moveOnto(const std::string& target);

private:
    std::string path_;
    FileDescriptor fd_;
    bool placed_ = false;
};
