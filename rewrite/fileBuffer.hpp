#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>

namespace tileport {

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

} // namespace tileport
