#include "view/groupFiles.hpp"

#include "convert/rewrite/transfers.hpp"
#include "view/viewError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tileport {

namespace {

[[noreturn]] void cannotRead(const std::string& name, int error)
{
    throw ViewError("cannot read " + name + ": " + platform::errorText(error));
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
    : name_(name)
{
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openToRead(name, fd); !opened.ok())
        cannotRead(name_, opened.error);
    fd_ = FileDescriptor(fd);
    platform::FileStatus status;
    if (const platform::Answer found = platform::statusOf(fd, status); !found.ok())
        cannotRead(name_, found.error);
    if (status.kind != platform::Kind::regular)
        throw ViewError("cannot read " + name_ + ": not a regular file");
    size_ = static_cast<std::uintmax_t>(status.size);
}

void ReadableFile::read(std::span<unsigned char> bytes) const
{
    if (const platform::Answer read = readExactly(fd_.get(), bytes.data(), bytes.size()); !read.ok())
        cannotRead(name_, read.error);
}

GroupFiles loadGroup(const std::string& group)
{
    return {loadFile(group + ".map", usableMapBytes), loadFile(group + ".raw", usableTileBytes),
            loadFile(group + ".pal", usablePaletteBytes)};
}

} // namespace tileport
