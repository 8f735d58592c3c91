#include "convert/rewrite/fileDescriptor.hpp"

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

FileDescriptor::~FileDescriptor()
{
    (void)close();
}

bool FileDescriptor::close() noexcept
{
    if (fd_ < 0)
        return false;
    // Linux releases the descriptor even when close fails, so never retry it.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0;
}

} // namespace tileport
