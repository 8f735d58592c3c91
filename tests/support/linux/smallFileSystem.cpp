#include "tests/support/linux/smallFileSystem.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace tileport {

SmallFileSystem::SmallFileSystem(const std::filesystem::path& mountPoint, const std::string& size)
    : mountPoint_(mountPoint)
{
    std::filesystem::create_directory(mountPoint_);
    const std::string options = "size=" + size;
    if (::mount("tileport-test", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        reason_ = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                  "); mounting one needs root";
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
}

void fillUp(const std::filesystem::path& filler)
{
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + filler.string());
    const std::vector<char> chunk(std::size_t{64} << 10, 'f');
    // Smaller and smaller pieces, down to a byte, so that not even a piece of a block is left.
    for (std::size_t size = chunk.size(); size > 0; size /= 2)
        while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

} // namespace tileport
