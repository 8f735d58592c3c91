#pragma once

#include <cstddef>
#include <span>

namespace tileport {

// One file's bytes in memory, uninitialised. Large buffers come straight from the kernel, in
// plain pages: huge ones, tried, were slower on average (bench/run.sh weighs them again).
class FileBuffer {
public:
    FileBuffer() noexcept = default;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    ~FileBuffer();

    // An empty buffer (allocated() false) when the memory cannot be had.
    [[nodiscard]] static FileBuffer allocate(std::size_t size) noexcept;

    [[nodiscard]] bool allocated() const noexcept { return data_ != nullptr; }
    [[nodiscard]] std::span<unsigned char> bytes() const noexcept { return {data_, size_}; }

private:
    FileBuffer(unsigned char* data, std::size_t size, std::size_t mapped) noexcept
        : data_(data), size_(size), mapped_(mapped)
    {
    }

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // 0: from the heap
};

} // namespace tileport
