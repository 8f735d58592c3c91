#include "view/groupFiles.hpp"

#include "convert/rewrite/fileDescriptor.hpp"
#include "convert/rewrite/fileIo.hpp"
#include "view/viewError.hpp"

#include <algorithm>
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

LoadedFile loadFile(const std::string& name, std::size_t usable)
{
    const FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        cannotRead(name, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        cannotRead(name, errno);
    if (!S_ISREG(status.st_mode))
        throw ViewError("cannot read " + name + ": not a regular file");
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    LoadedFile file{name, std::vector<std::uint8_t>(static_cast<std::size_t>(std::min<std::uintmax_t>(size, usable))),
                    size};
    errno = 0;
    if (!readExactly(fd.get(), file.bytes.data(), file.bytes.size()))
        cannotRead(name, errno != 0 ? errno : EIO);
    return file;
}

} // namespace

GroupFiles loadGroup(const std::string& group)
{
    return {loadFile(group + ".map", usableMapBytes), loadFile(group + ".raw", usableTileBytes),
            loadFile(group + ".pal", usablePaletteBytes)};
}

} // namespace tileport
