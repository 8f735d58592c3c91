#include "rewrite/platform.hpp"
#include "rewrite/posix/extras.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// What POSIX alone offers, for macOS, the BSDs and any other POSIX system: no file without a
// name, no swap of two names, no rename that spares a file, no access control lists or extended
// attributes. Each such call answers nextWay, and the rewrite takes its next way.

namespace tileport::platform {

namespace {

constexpr Answer notHere{Step::nextWay, ENOSYS};

using posix::fdOf;

} // namespace

namespace posix {

int openReadOnly(const std::string& name)
{
    // Not waiting on a FIFO; made to wait again once its size is known.
    return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

int openParent(int folder)
{
#ifdef O_SEARCH
    // Opened to search it only, which needs no right to read it.
    return ::openat(folder, "..", O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#else
    return ::openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

bool giveAttributes(int, const FileStatus&, int, bool& listGiven)
{
    listGiven = false;
    return true;
}

Answer readCapability(int, std::vector<unsigned char>& capability)
{
    capability.clear();
    return answered;
}

Answer setCapability(int, const std::vector<unsigned char>&, bool)
{
    return notHere;
}

void removeCapability(int) {}

} // namespace posix

Answer reopenReadWrite(Native file, const std::string& name, Native& reopened)
{
    return posix::reopenByName(fdOf(file), name, reopened);
}

Answer openFolder(const std::string& path, Native& folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return classify(Call::lookUp, errno);
    folder = fd;
    return answered;
}

Answer currentPath(Native file, std::string& path)
{
#ifdef F_GETPATH
    std::string found(PATH_MAX, '\0');
    if (::fcntl(fdOf(file), F_GETPATH, found.data()) != 0)
        return {Step::nextWay, errno};
    found.resize(std::char_traits<char>::length(found.c_str()));
    path = std::move(found);
    return answered;
#else
    (void)file;
    (void)path;
    return notHere;
#endif
}

Answer reachedThroughDescriptor(const std::string& name, bool& through)
{
    through = false;
    // /dev/stdout and /dev/fd/N name a descriptor of the process: the same file as one of them.
    if (!std::string_view(name).starts_with("/dev/"))
        return answered;
    struct stat named {};
    if (::stat(name.c_str(), &named) != 0)
        return {Step::failed, errno};
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat open {};
        if (::fstat(fd, &open) == 0 && posix::sameNode(open, named))
            through = true;
    }
    return answered;
}

Answer allocate(Native file, std::int64_t size)
{
    return classify(Call::allocate, ::posix_fallocate(fdOf(file), 0, static_cast<off_t>(size)));
}

Answer overwritingNeedsRoom(Native, bool& needsRoom)
{
    // APFS and ZFS copy on write, and POSIX cannot tell them from the others.
    needsRoom = true;
    return answered;
}

Answer cloneInto(Native, Native)
{
    return notHere;
}

void prefault(unsigned char*, std::size_t) {}

void startWriteback(Native) {}

Answer createUnnamed(Native, std::uint32_t, Native&)
{
    return notHere;
}

Answer nameUnnamed(Native, Native, const std::string&)
{
    return notHere;
}

Answer exchange(Native, const std::string&, const std::string&)
{
    return notHere;
}

Answer renameToFree(Native, const std::string&, const std::string&)
{
    return notHere;
}

Answer refusesRenames(Native folder, bool& refuses)
{
#if defined(UF_APPEND) && defined(SF_APPEND)
    // The BSDs' and macOS's append-only and immutable flags.
    struct stat status {};
    constexpr unsigned long keepsNames = UF_APPEND | SF_APPEND | UF_IMMUTABLE | SF_IMMUTABLE;
    if (::fstat(fdOf(folder), &status) != 0)
        return {Step::failed, errno};
    refuses = (status.st_flags & keepsNames) != 0;
#else
    (void)folder;
    refuses = false;
#endif
    return answered;
}

Answer randomBytes(std::span<unsigned char> bytes)
{
    // getentropy gives at most 256 bytes a call.
    for (std::size_t done = 0; done < bytes.size(); done += 256) {
        const std::size_t part = std::min<std::size_t>(256, bytes.size() - done);
        if (::getentropy(bytes.data() + done, part) != 0)
            return {Step::failed, errno};
    }
    return answered;
}

} // namespace tileport::platform
