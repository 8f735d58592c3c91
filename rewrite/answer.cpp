#include "rewrite/answer.hpp"

#include <cerrno>

namespace tileport::platform {

namespace {

// How a kernel, a file system or a system-call filter (seccomp answers EPERM or ENOSYS) says that
// a call is not supported here.
constexpr bool notSupported(int error) noexcept
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
}

constexpr bool nextWay(Call call, int error) noexcept
{
    if (notSupported(error))
        return true;
    switch (call) {
    case Call::createFile: // a folder closed to new files, or unnamed ones before the kernel knew them
        return error == EACCES || error == EROFS || error == EISDIR;
    case Call::nameFile: // no links on this file system, or no /proc to link an unnamed file through
        return error == EMLINK || error == ENOENT || error == EACCES;
    case Call::exchange:
    case Call::rename: // a mount point, a folder that takes no renames after all
        return error == EBUSY || error == EXDEV || error == EACCES;
    case Call::allocate: // or a C library that emulates it by reading a file opened only to be written
        return error == ENODEV || error == EBADF;
    case Call::clone: // another file system, or a file kept from copy on write
        return error == EXDEV || error == ETXTBSY;
    case Call::attributes: // a file system that keeps none of them
        return error == ENOTTY || error == ENODATA;
    case Call::lookUp:
    case Call::openToWrite:
    case Call::reopen:
    case Call::read:
    case Call::write:
    case Call::writeAt:
    case Call::other:
        break;
    }
    return false;
}

// Of the refusals that send the rewrite on, those of a new file or a swap by which the folder or
// its mount takes no new file or no rename over the file at all.
constexpr bool closedHere(Call call, int error) noexcept
{
    return (call == Call::createFile || call == Call::exchange) &&
           (error == EACCES || error == EROFS || error == EBUSY || error == EXDEV);
}

constexpr Step stepOf(Call call, int error) noexcept
{
    switch (call) {
    case Call::lookUp: // no such name, or a part of the path that is no folder
        return error == ENOENT || error == ENOTDIR ? Step::missing : Step::failed;
    case Call::openToWrite: // writing denied: read-only then
        return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ? Step::nextWay : Step::failed;
    case Call::reopen:
        return Step::nextWay;
    case Call::read: // opened only to be written: what it holds is told otherwise, or not needed
        return error == EINTR ? Step::interrupted : error == EBADF ? Step::nextWay : Step::failed;
    case Call::write:
        return error == EINTR ? Step::interrupted : Step::failed;
    case Call::writeAt: // a stream has no offsets: written as one
        return error == EINTR ? Step::interrupted : error == ESPIPE ? Step::nextWay : Step::failed;
    case Call::createFile:
    case Call::nameFile:
        if (error == EEXIST)
            return Step::exists;
        break;
    case Call::exchange: // a name removed or renamed away since it was checked: another writer's doing
        if (error == ENOENT)
            return Step::changed;
        break;
    case Call::rename:
    case Call::allocate:
    case Call::clone:
    case Call::attributes:
    case Call::other:
        break;
    }
    if (!nextWay(call, error))
        return Step::failed;
    return closedHere(call, error) ? Step::closedHere : Step::nextWay;
}

} // namespace

Answer classify(Call call, int error) noexcept
{
    if (error == 0)
        return answered;
    return {stepOf(call, error), error};
}

} // namespace tileport::platform
