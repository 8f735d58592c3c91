#include "convert/rewrite/openedFile.hpp"

#include "convert/rewrite/folderOf.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace tileport {

namespace {

bool deniesWriting(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Where the kernel says the open file is now; empty when it cannot say.
std::string currentPath(int fd)
{
    const std::string link = descriptorPath(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

// The folder, if it holds the file under that name: only then may a new file take its place.
// The folder's path is resolved again here; the check on the name in it is what makes that safe.
bool takeFolder(OpenedFile& file, const std::string& path)
{
    FileDescriptor folder(::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen() && (errno == EMFILE || errno == ENFILE || errno == ENOMEM))
        file.folderLacksResources = true;
    std::string name = leafOf(path);
    struct stat there {};
    if (!folder.isOpen() || name.empty() || ::fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(there, file.status))
        return false;
    file.folder = std::move(folder);
    file.name = std::move(name);
    file.folderLacksResources = false;
    return true;
}

// The folder named with the file holds it, unless the name was a link or something moved since
// it was opened; then the kernel knows where the open file is now.
void findFolder(OpenedFile& file, const std::string& given)
{
    if (takeFolder(file, given))
        return;
    const std::string path = currentPath(file.fd.get());
    if (!path.empty() && path.front() == '/')
        (void)takeFolder(file, path);
}

// Where writing is denied: read-only, without waiting on a FIFO that has no writer. The
// read-write open found nothing, so this is still the one resolution whose file is used.
FileDescriptor openReadOnly(const std::string& name)
{
    const FileDescriptor path(::open(name.c_str(), O_PATH | O_CLOEXEC));
    struct stat found {};
    if (!path.isOpen() || ::fstat(path.get(), &found) != 0)
        return {};
    const int waiting = S_ISREG(found.st_mode) ? 0 : O_NONBLOCK;
    return FileDescriptor(::open(descriptorPath(path.get()).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | waiting));
}

} // namespace

OpenedFile openFile(const std::string& name)
{
    OpenedFile file;
    // The kernel follows links, with its protections. A FIFO opened read-write does not wait.
    file.fd = FileDescriptor(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    file.writable = file.fd.isOpen();
    if (!file.fd.isOpen() && deniesWriting(errno))
        file.fd = openReadOnly(name);
    if (!file.fd.isOpen())
        return file;
    if (::fstat(file.fd.get(), &file.status) != 0 || S_ISDIR(file.status.st_mode)) {
        (void)file.fd.close();
        return file;
    }
    if (!S_ISREG(file.status.st_mode)) {
        const int flags = ::fcntl(file.fd.get(), F_GETFL);
        if (flags == -1 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
            (void)file.fd.close();
        return file;
    }
    findFolder(file, name);
    return file;
}

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sizeAndModificationAsOpened(const OpenedFile& file, struct stat& now)
{
    return ::fstat(file.fd.get(), &now) == 0 && now.st_size == file.status.st_size &&
           sameTime(now.st_mtim, file.status.st_mtim);
}

} // namespace

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool unwrittenSinceOpened(const OpenedFile& file)
{
    struct stat now {};
    return sizeAndModificationAsOpened(file, now);
}

bool unchangedSinceOpened(const OpenedFile& file)
{
    const struct stat& then = file.status;
    struct stat now {};
    if (!sizeAndModificationAsOpened(file, now) || !sameTime(now.st_ctim, then.st_ctim))
        return false;
    if (!file.folder.isOpen())
        return true;
    struct stat named {};
    return ::fstatat(file.folder.get(), file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(named, then);
}

} // namespace tileport
