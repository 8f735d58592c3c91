#include "convert/rewrite/fileIo.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tileport {

namespace {

// Linux moves at most about 2 GiB per call; larger files take several.
constexpr std::size_t largestTransfer = std::size_t{1} << 30;

// Repeats a read or write of part of the bytes until all have moved; false on an error,
// or when the file ends first.
template <typename Transfer>
bool transferAll(std::size_t size, Transfer transfer)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = transfer(done, std::min(size - done, largestTransfer));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

} // namespace

bool readExactly(int fd, unsigned char* data, std::size_t size)
{
    return transferAll(size, [&](std::size_t done, std::size_t part) { return ::read(fd, data + done, part); });
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    return transferAll(size, [&](std::size_t done, std::size_t part) { return ::write(fd, data + done, part); });
}

bool writeAllAt(int fd, const unsigned char* data, std::size_t size, off_t offset)
{
    return transferAll(size, [&](std::size_t done, std::size_t part) {
        return ::pwrite(fd, data + done, part, offset + static_cast<off_t>(done));
    });
}

} // namespace tileport
