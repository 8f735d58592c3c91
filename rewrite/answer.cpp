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
    switch (call) {
    case Call::openToWrite: // writing denied: read-only then
        return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
    case Call::reopen:
        return true;
    case Call::readBack: // opened only to be written: what it holds is told otherwise, or not needed
        return error == EBADF;
    case Call::writeAt: // a stream has no offsets: written as one
        return error == ESPIPE;
    default:
        break;
    }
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
    case Call::openToWrite:
    case Call::reopen:
    case Call::readBack:
    case Call::writeAt:
    case Call::other:
        break;
    }
    return false;
}

} // namespace

bool closedHere(const Answer& answer) noexcept
{
    return answer.step == Step::nextWay &&
           (answer.error == EACCES || answer.error == EROFS || answer.error == EBUSY || answer.error == EXDEV);
}

Answer classify(Call call, int error) noexcept
{
    if (error == 0)
        return answered;
    // A name removed or renamed away since it was checked: another writer's doing.
    if (call == Call::exchange && error == ENOENT)
        return {Step::changed, error};
    return {nextWay(call, error) ? Step::nextWay : Step::failed, error};
}

} // namespace tileport::platform
