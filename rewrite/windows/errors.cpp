#include "rewrite/windows/errors.hpp"

#include "rewrite/platform.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <windows.h>

namespace tileport::platform::windows {

int errnoOf(unsigned long error) noexcept
{
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    // Another program holds the file open in a way that excludes this use of it: for a file to be
    // converted, the open fails, as where Linux finds another writer; a replaced file that could
    // not be removed is held so.
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
        return ENOSPC;
    case ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return ENOSYS;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_LINKS:
        return EMLINK;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return ESPIPE;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EIO;
    }
}

int setErrnoFromLastError() noexcept
{
    const int error = errnoOf(::GetLastError());
    errno = error;
    return error;
}

} // namespace tileport::platform::windows

namespace tileport::platform {

std::string errorText(int error)
{
    // Microsoft's C runtime words some errors otherwise ("Resource device" for EBUSY): the
    // messages are Linux's everywhere.
    struct Text {
        int error;
        const char* text;
    };
    static constexpr Text texts[] = {
        {EPERM, "Operation not permitted"},   {ENOENT, "No such file or directory"},
        {EINTR, "Interrupted system call"},   {EIO, "Input/output error"},
        {EBADF, "Bad file descriptor"},       {EAGAIN, "Resource temporarily unavailable"},
        {ENOMEM, "Cannot allocate memory"},   {EACCES, "Permission denied"},
        {EBUSY, "Device or resource busy"},   {EEXIST, "File exists"},
        {EXDEV, "Invalid cross-device link"}, {ENOTDIR, "Not a directory"},
        {EISDIR, "Is a directory"},           {EINVAL, "Invalid argument"},
        {EFBIG, "File too large"},            {ENOSPC, "No space left on device"},
        {EROFS, "Read-only file system"},     {EMLINK, "Too many links"},
        {EPIPE, "Broken pipe"},               {ENAMETOOLONG, "File name too long"},
        {ENOSYS, "Function not implemented"}, {ENOTEMPTY, "Directory not empty"},
#ifdef ELOOP
        {ELOOP, "Too many levels of symbolic links"},
#endif
#ifdef ENOTSUP
        {ENOTSUP, "Operation not supported"},
#endif
    };
    for (const Text& text : texts)
        if (text.error == error)
            return text.text;
    return std::strerror(error);
}

} // namespace tileport::platform
