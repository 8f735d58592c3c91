#include "view/groupFiles.hpp"

#include "convert/rewrite/descriptors.hpp"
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
    const ReadableFile file(name);
    const auto read = static_cast<std::size_t>(std::min<std::uintmax_t>(file.size(), usable));
    LoadedFile loaded{name, std::vector<std::uint8_t>(read), file.size()};
    file.read(loaded.bytes);
    return loaded;
}

} // namespace

ReadableFile::ReadableFile(const std::string& name)
    : name_(name), fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
    if (!fd_.isOpen())
        cannotRead(name_, errno);
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0)
        cannotRead(name_, errno);
    if (!S_ISREG(status.st_mode))
        throw ViewError("cannot read " + name_ + ": not a regular file");
    size_ = static_cast<std::uintmax_t>(status.st_size);
}

void ReadableFile::read(std::span<unsigned char> bytes) const
{
    errno = 0;
    if (!readExactly(fd_.get(), bytes.data(), bytes.size()))
        cannotRead(name_, errno != 0 ? errno : EIO);
}

GroupFiles loadGroup(const std::string& group)
{
    return {loadFile(group + ".map", usableMapBytes), loadFile(group + ".raw", usableTileBytes),
            loadFile(group + ".pal", usablePaletteBytes)};
}

} // namespace tileport
