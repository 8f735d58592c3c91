#include "convert/rewrite/openedFile.hpp"

#include "convert/rewrite/folderOf.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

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

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The open descriptor again, with the access asked for: the same file, not the name again.
FileDescriptor reopen(int pathFd, int flags)
{
    return FileDescriptor(::open(descriptorPath(pathFd).c_str(), flags | O_CLOEXEC | O_NOCTTY));
}

// Opens the folder that holds the file and checks that it holds it under that name. The folder
// is read-only where allowed, so that its flags can be asked for.
void findFolder(OpenedFile& file)
{
    const std::string path = currentPath(file.fd.get());
    if (path.empty() || path.front() != '/')
        return;
    FileDescriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        folder = FileDescriptor(::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string name = leafOf(path);
    struct stat there {};
    if (!folder.isOpen() || name.empty() || ::fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(there, file.status))
        return;
    file.folder = std::move(folder);
    file.name = std::move(name);
}

} // namespace

OpenedFile openFile(const std::string& name)
{
    OpenedFile file;
    // The name is resolved here, once; every later open goes through this descriptor.
    const FileDescriptor path(::open(name.c_str(), O_PATH | O_CLOEXEC));
    struct stat found {};
    if (!path.isOpen() || ::fstat(path.get(), &found) != 0 || S_ISDIR(found.st_mode))
        return file;
    const int waiting = S_ISREG(found.st_mode) ? 0 : O_NONBLOCK;
    file.fd = reopen(path.get(), O_RDWR | waiting);
    file.writable = file.fd.isOpen();
    if (!file.fd.isOpen() && deniesWriting(errno))
        file.fd = reopen(path.get(), O_RDONLY | waiting);
    if (!file.fd.isOpen())
        return file;
    if (::fstat(file.fd.get(), &file.status) != 0 || !sameFile(file.status, found)) {
        (void)file.fd.close();
        return file;
    }
    if (!S_ISREG(file.status.st_mode)) {
        const int flags = ::fcntl(file.fd.get(), F_GETFL);
        if (flags == -1 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
            (void)file.fd.close();
        return file;
    }
    findFolder(file);
    return file;
}

bool unchangedSinceOpened(const OpenedFile& file)
{
    struct stat now {};
    if (::fstat(file.fd.get(), &now) != 0)
        return false;
    const struct stat& then = file.status;
    if (now.st_size != then.st_size || now.st_mtim.tv_sec != then.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != then.st_mtim.tv_nsec || now.st_ctim.tv_sec != then.st_ctim.tv_sec ||
        now.st_ctim.tv_nsec != then.st_ctim.tv_nsec)
        return false;
    if (!file.folder.isOpen())
        return true;
    struct stat named {};
    return ::fstatat(file.folder.get(), file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(named, then);
}
