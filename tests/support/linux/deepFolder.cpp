#include "tests/support/linux/deepFolder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tileport {

DeepFolder::DeepFolder(const std::filesystem::path& top, const std::vector<std::string>& steps) : steps_(steps)
{
    levels_.push_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (levels_.back() < 0)
        throw std::runtime_error("cannot open " + top.string());
    for (const std::string& step : steps) {
        if (::mkdirat(levels_.back(), step.c_str(), 0755) != 0)
            throw std::runtime_error("mkdirat failed: " + std::string(std::strerror(errno)));
        levels_.push_back(::openat(levels_.back(), step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (levels_.back() < 0)
            throw std::runtime_error("openat failed: " + std::string(std::strerror(errno)));
        relative_ += step + "/";
    }
}

DeepFolder::~DeepFolder()
{
    for (const std::string& name : namesInside())
        ::unlinkat(levels_.back(), name.c_str(), 0);
    for (std::size_t level = levels_.size() - 1; level > 0; --level) {
        ::close(levels_[level]);
        ::unlinkat(levels_[level - 1], steps_[level - 1].c_str(), AT_REMOVEDIR);
    }
    ::close(levels_.front());
}

void DeepFolder::write(const std::string& name, const Bytes& bytes) const
{
    const int fd = ::openat(levels_.back(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + name + " deep down");
}

Bytes DeepFolder::read(const std::string& name) const
{
    const int fd = ::openat(levels_.back(), name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        throw std::runtime_error("cannot read " + name + " deep down");
    Bytes bytes(static_cast<std::size_t>(status.st_size));
    const bool whole = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!whole)
        throw std::runtime_error("cannot read " + name + " deep down");
    return bytes;
}

std::vector<std::string> DeepFolder::namesInside() const
{
    std::vector<std::string> found;
    DIR* listing = ::fdopendir(::dup(levels_.back()));
    if (listing == nullptr)
        return found;
    while (const dirent* entry = ::readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            found.emplace_back(entry->d_name);
    ::closedir(listing);
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace tileport
