#pragma once

#include "convert/rewrite/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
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

// Exact transfers: done once all the bytes moved; failed with the system's reason, or with EIO
// where the file ended first (or took no more).
[[nodiscard]] platform::Answer readExactly(platform::Native fd, unsigned char* data, std::size_t size);
[[nodiscard]] platform::Answer writeAll(platform::Native fd, const unsigned char* data, std::size_t size);
// At offset, leaving the file position alone.
[[nodiscard]] platform::Answer readExactlyAt(platform::Native fd, unsigned char* data, std::size_t size,
                                             std::int64_t offset);
[[nodiscard]] platform::Answer writeAllAt(platform::Native fd, const unsigned char* data, std::size_t size,
                                          std::int64_t offset);

// Whether the file begins with these bytes, read without moving its position.
[[nodiscard]] bool startsWith(platform::Native fd, std::span<const unsigned char> content);

// One file's bytes in memory, uninitialised; empty (allocated() false) when memory is short.
class FileBuffer {
public:
    explicit FileBuffer(std::size_t size) noexcept
        // malloc(0) may give null; one byte keeps an empty file from looking like a failure.
        : data_(static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size))), size_(size)
    {
    }

    [[nodiscard]] bool allocated() const noexcept { return data_ != nullptr; }
    [[nodiscard]] std::span<unsigned char> bytes() const noexcept { return {data_.get(), size_}; }

private:
    struct Free {
        void operator()(unsigned char* data) const noexcept { std::free(data); }
    };
    std::unique_ptr<unsigned char, Free> data_;
    std::size_t size_;
};

// The folder a path names its file in, where a new file beside it can be made, and the file's
// name within it.
[[nodiscard]] std::string folderOf(const std::string& path);
[[nodiscard]] std::string leafOf(const std::string& path);

} // namespace tileport
