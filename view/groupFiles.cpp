#include "view/groupFiles.hpp"

#include "convert/rewrite/descriptors.hpp"
#include "view/viewError.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace tileport {

namespace {

[[noreturn]] void cannotRead(const std::string& name, int error)
{
    throw ViewError("cannot read " + name + ": " + std::strerror(error));
}

LoadedFile loadFile(const std::string& name)
{
    const FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        cannotRead(name, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        cannotRead(name, errno);
    if (!S_ISREG(status.st_mode))
        throw ViewError("cannot read " + name + ": not a regular file");
    LoadedFile file{name, std::vector<std::uint8_t>(static_cast<std::size_t>(status.st_size))};
    errno = 0;
    if (!readExactly(fd.get(), file.bytes.data(), file.bytes.size()))
        cannotRead(name, errno != 0 ? errno : EIO);
    return file;
}

} // namespace

GroupFiles loadGroup(const std::string& group)
{
    return {loadFile(group + ".map"), loadFile(group + ".raw"), loadFile(group + ".pal")};
}

} // namespace tileport
