#include "tests/support/linux/inodeFlags.hpp"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tileport {

namespace {

// Of its own rather than the tool's, so that the tests do not lean on the code they check.
class FlagsDescriptor {
public:
    explicit FlagsDescriptor(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~FlagsDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FlagsDescriptor(const FlagsDescriptor&) = delete;
    FlagsDescriptor& operator=(const FlagsDescriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

int readInodeFlags(const std::filesystem::path& path, int& flags)
{
    const FlagsDescriptor fd(path);
    return fd.get() >= 0 && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
}

int changeInodeFlags(const std::filesystem::path& path, int changed, bool on)
{
    const FlagsDescriptor fd(path);
    int flags = 0;
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return errno;
    flags = on ? flags | changed : flags & ~changed;
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
}

int readProjectId(const std::filesystem::path& path, unsigned& project)
{
    const FlagsDescriptor fd(path);
    fsxattr attributes{};
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_FSGETXATTR, &attributes) != 0)
        return errno;
    project = attributes.fsx_projid;
    return 0;
}

int setProjectId(const std::filesystem::path& path, unsigned project)
{
    const FlagsDescriptor fd(path);
    fsxattr attributes{};
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_FSGETXATTR, &attributes) != 0)
        return errno;
    attributes.fsx_projid = project;
    return ::ioctl(fd.get(), FS_IOC_FSSETXATTR, &attributes) == 0 ? 0 : errno;
}

} // namespace tileport
