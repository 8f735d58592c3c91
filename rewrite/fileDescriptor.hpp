#pragma once

#include "rewrite/platform.hpp"

#include <utility>

namespace tileport {

// Sole owner of a file descriptor (a HANDLE on Windows); closes it when dropped. Call close() where the result
// matters (after writing), since a failed close can mean lost data.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(platform::Native fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, platform::noHandle)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { (void)close(); }

    [[nodiscard]] platform::Native get() const noexcept { return fd_; }
    [[nodiscard]] bool isOpen() const noexcept { return fd_ != platform::noHandle; }
    // done when the descriptor was open and closed without error; failed with the reason (EBADF
    // when it was not open).
    [[nodiscard]] platform::Answer close() noexcept;

private:
    platform::Native fd_ = platform::noHandle;
};

} // namespace tileport
