#include "view/groupFiles.hpp"

#include "convert/rewrite/transfers.hpp"
#include "view/viewError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tileport {

namespace {

[[noreturn]] void cannotRead(const std::string& name, int error, const std::string& advice = {})
{
    throw ViewError("cannot read " + name + ": " + platform::errorText(error) + advice);
}

LoadedFile loadFile(const std::string& name, std::size_t usable, const std::string& whenMissing = {})
{
    const ReadableFile file(name, whenMissing);
    const auto read = static_cast<std::size_t>(std::min<std::uintmax_t>(file.size(), usable));
    LoadedFile loaded{name, std::vector<std::uint8_t>(read), file.size()};
    file.read(loaded.bytes);
    return loaded;
}

} // namespace

ReadableFile::ReadableFile(const std::string& name, const std::string& whenMissing)
    : name_(name)
{
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openToRead(name, fd); !opened.ok())
        cannotRead(name_, opened.error, opened.error == ENOENT ? whenMissing : std::string());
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

GroupFiles loadGroup(const std::string& group, std::size_t tileBytes)
{
    // A group named as one of its files has its map sought under a doubled suffix.
    std::string whenMissing;
    for (const std::string_view suffix : {".map", ".raw", ".pal"})
        if (group.size() > suffix.size() && group.ends_with(suffix))
            whenMissing = "; a group is named without its suffix: " + group.substr(0, group.size() - suffix.size());
    return {loadFile(group + ".map", usableMapBytes, whenMissing), loadFile(group + ".raw", usableTileBytes / tileport::tileBytes * tileBytes),
            loadFile(group + ".pal", usablePaletteBytes)};
}

} // namespace tileport
