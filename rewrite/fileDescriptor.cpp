#include "rewrite/fileDescriptor.hpp"

#include <cerrno>

namespace tileport {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        (void)close();
        fd_ = std::exchange(other.fd_, platform::noHandle);
    }
    return *this;
}

platform::Answer FileDescriptor::close() noexcept
{
    if (!isOpen())
        return {platform::Step::failed, EBADF};
    return platform::closeHandle(std::exchange(fd_, platform::noHandle));
}

} // namespace tileport
