#pragma once

#include <utility>

namespace tileport {

// Sole owner of a POSIX file descriptor; closes it when dropped. Call close() where
// the result matters (after writing), since a failed close can mean lost data.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool isOpen() const noexcept { return fd_ >= 0; }
    // True when the descriptor was open and closed without error.
    [[nodiscard]] bool close() noexcept;

private:
    int fd_ = -1;
};

} // namespace tileport
