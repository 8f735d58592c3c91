#pragma once

// What the rewrite knows of a file besides its bytes.

#include <cstdint>

namespace tileport::platform {

struct Time {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    friend bool operator==(const Time&, const Time&) = default;
};

enum class Kind : unsigned char { regular, folder, other };

// What the rewrite knows of a file besides its bytes. The mode is in POSIX's terms everywhere
// (Windows: 0444 for a read-only file, else 0666).
struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t index = 0; // the inode, or Windows's file index: with device, the file itself
    std::int64_t size = 0;
    Time modified;
    Time changed;
    Kind kind = Kind::other;
    std::uint32_t mode = 0; // the permission and set-ID bits, 07777
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 0;
    std::int64_t blockSize = 0;
};

} // namespace tileport::platform
