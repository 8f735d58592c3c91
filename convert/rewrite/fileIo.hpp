#pragma once

#include <cstddef>
#include <sys/types.h>

namespace tileport {

// Reads exactly size bytes; false on an error or if the file ends first.
[[nodiscard]] bool readExactly(int fd, unsigned char* data, std::size_t size);

// Writes all size bytes at the current position; false on any error.
[[nodiscard]] bool writeAll(int fd, const unsigned char* data, std::size_t size);

// Writes all size bytes starting at offset, leaving the file position alone.
[[nodiscard]] bool writeAllAt(int fd, const unsigned char* data, std::size_t size, off_t offset);

} // namespace tileport
