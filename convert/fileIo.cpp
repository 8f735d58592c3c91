#include "convert/fileIo.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Linux moves at most about 2 GiB per call; larger files take several.
constexpr std::size_t largestTransfer = std::size_t{1} << 30;

} // namespace

bool readExactly(int fd, unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, std::min(size, largestTransfer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, std::min(size, largestTransfer));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool writeAllAt(int fd, const unsigned char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, std::min(size, largestTransfer), offset);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}
