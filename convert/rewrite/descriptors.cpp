#include "convert/rewrite/descriptors.hpp"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tileport {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        (void)close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool FileDescriptor::close() noexcept
{
    if (fd_ < 0)
        return false;
    // Linux releases the descriptor even when close fails, so never retry it.
    return ::close(std::exchange(fd_, -1)) == 0;
}

namespace {

// Linux moves at most about 2 GiB per call; larger files take several.
constexpr std::size_t largestTransfer = std::size_t{1} << 30;

template <typename Transfer>
bool transferAll(std::size_t size, Transfer transfer)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = transfer(done, std::min(size - done, largestTransfer));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return false;
        if (moved == 0) {
            errno = 0;
            return false;
        }
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

} // namespace

bool readExactly(int fd, unsigned char* data, std::size_t size)
{
    return transferAll(size, [&](std::size_t done, std::size_t part) { return ::read(fd, data + done, part); });
}

bool readExactlyAt(int fd, unsigned char* data, std::size_t size, off_t offset)
{
    return transferAll(size, [&](std::size_t done, std::size_t part) {
        return ::pread(fd, data + done, part, offset + static_cast<off_t>(done));
    });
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

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace tileport
