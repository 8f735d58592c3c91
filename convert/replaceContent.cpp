#include "convert/replaceContent.hpp"

#include "convert/fileIo.hpp"
#include "convert/temporaryFile.hpp"

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace {

// Owner first: changing the owner clears set-user-ID and set-group-ID bits.
bool takeIdentity(int fd, const struct stat& original)
{
    struct stat current {};
    if (::fstat(fd, &current) != 0)
        return false;
    if ((current.st_uid != original.st_uid || current.st_gid != original.st_gid) &&
        ::fchown(fd, original.st_uid, original.st_gid) != 0)
        return false;
    return ::fchmod(fd, original.st_mode & 07777) == 0;
}

bool overwriteInPlace(TargetFile& file, std::span<const unsigned char> content)
{
    return writeAllAt(file.fd.get(), content.data(), content.size(), 0) && file.fd.close();
}

} // namespace

bool replaceContent(TargetFile& file, std::span<const unsigned char> content)
{
    if (!S_ISREG(file.status.st_mode) || file.status.st_nlink > 1)
        return overwriteInPlace(file, content);
    std::optional<TemporaryFile> temporary;
    const int error = TemporaryFile::create(file.path, ".tileport-", temporary);
    if (error == EACCES || error == EPERM || error == EROFS) // the folder takes no new file from us
        return overwriteInPlace(file, content);
    if (error != 0)
        return false;
    if (!takeIdentity(temporary->fd(), file.status)) {
        temporary.reset();
        return overwriteInPlace(file, content);
    }
    return writeAll(temporary->fd(), content.data(), content.size()) && temporary->close() &&
           temporary->moveOnto(file.path);
}
