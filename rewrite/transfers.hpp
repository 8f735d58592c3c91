#pragma once

#include "rewrite/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tileport {

// Exact transfers: done once all the bytes moved, asked again where a signal came first; else
// the step the failing call answered (nextWay: a read of a file opened only to be written, a
// write at an offset into a stream), with the system's reason, or failed with EIO where the file
// ended first (or took no more).
[[nodiscard]] platform::Answer readExactly(platform::Native fd, unsigned char* data, std::size_t size);
[[nodiscard]] platform::Answer writeAll(platform::Native fd, const unsigned char* data, std::size_t size);
// At offset, leaving the file position alone.
[[nodiscard]] platform::Answer readExactlyAt(platform::Native fd, unsigned char* data, std::size_t size,
                                             std::int64_t offset);
[[nodiscard]] platform::Answer writeAllAt(platform::Native fd, const unsigned char* data, std::size_t size,
                                          std::int64_t offset);

// Whether the file begins with these bytes, read without moving its position.
[[nodiscard]] bool startsWith(platform::Native fd, std::span<const unsigned char> content);

} // namespace tileport
