#include "convert/targetFile.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>

namespace {

// O_NONBLOCK keeps a FIFO from hanging the open; it is dropped again below.
constexpr int commonFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

bool deniesWriting(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ||
           error == EISDIR;
}

std::string resolvedPath(const std::string& name)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace

TargetFile openTargetFile(const std::string& name)
{
    TargetFile file;
    file.path = name;
    // One open in the usual case; a link shows up as ELOOP and is followed by hand.
    file.fd = FileDescriptor(::open(file.path.c_str(), O_RDWR | commonFlags));
    if (!file.fd.isOpen() && errno == ELOOP) {
        file.path = resolvedPath(name);
        if (file.path.empty())
            return file;
        file.fd = FileDescriptor(::open(file.path.c_str(), O_RDWR | commonFlags));
    }
    file.writable = file.fd.isOpen();
    if (!file.fd.isOpen() && deniesWriting(errno))
        file.fd = FileDescriptor(::open(file.path.c_str(), O_RDONLY | commonFlags));
    if (!file.fd.isOpen())
        return file;
    if (::fstat(file.fd.get(), &file.status) != 0) {
        (void)file.fd.close();
        return file;
    }
    if (!S_ISREG(file.status.st_mode)) {
        const int flags = ::fcntl(file.fd.get(), F_GETFL);
        if (flags == -1 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
            (void)file.fd.close();
    }
    return file;
}
