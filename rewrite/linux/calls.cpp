#include "rewrite/platform.hpp"
#include "rewrite/posix/extras.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

// Linux's own calls: files without a name, the swap of two names, allocation ahead, statx's
// attributes, openat2's resolution and what /proc tells of open files.

namespace tileport::platform {

namespace {

using posix::fdOf;

Answer answerOf(bool succeeded, Call call = Call::other)
{
    return succeeded ? answered : classify(call, errno);
}

std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Root may link an unnamed file by its descriptor; anyone through /proc, where it is mounted.
bool canNameUnnamed()
{
    static const bool can = ::geteuid() == 0 || ::access("/proc/self/fd", F_OK) == 0;
    return can;
}

bool onProc(const std::string& folder, struct stat& status)
{
    struct statfs system {};
    return ::statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC &&
           ::stat(folder.c_str(), &status) == 0;
}

// Without openat2, the name is resolved by hand, one link at a time: a link in /proc below its
// root (/proc/self/fd/1, not /proc/self itself) is one to an open file.
bool resolvesThroughProc(std::string path)
{
    constexpr int mostLinks = 40;
    if (path.empty())
        return false;
    if (path.front() != '/') {
        std::string here(PATH_MAX, '\0');
        if (::getcwd(here.data(), here.size()) == nullptr)
            return false;
        here.resize(std::char_traits<char>::length(here.c_str()));
        path = here + "/" + path;
    }
    std::string resolved;
    int links = 0;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            resolved.erase(std::min(resolved.find_last_of('/'), resolved.size()));
            continue;
        }
        const std::string next = resolved + "/" + part;
        struct stat status {};
        if (::lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            resolved = next;
            continue;
        }
        struct stat folder {};
        if (onProc(resolved.empty() ? "/" : resolved, folder) && folder.st_ino != 1)
            return true;
        if (++links > mostLinks)
            return false;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return false;
        target.resize(static_cast<std::size_t>(length));
        const std::string rest = at < path.size() ? path.substr(at) : std::string();
        path = (target.front() == '/' ? target : resolved + "/" + target) + "/" + rest;
        resolved.clear();
        at = 0;
    }
    return false;
}

} // namespace

namespace posix {

int openReadOnly(const std::string& name)
{
    // Its type first, without opening it: a regular file is opened as usual (a lease on it is
    // waited for), anything else without waiting. Through /proc, so that the name is resolved once.
    const int path = ::open(name.c_str(), O_PATH | O_CLOEXEC);
    if (path < 0)
        return -1;
    struct stat found {};
    int fd = -1;
    if (::fstat(path, &found) == 0) {
        const int waiting = S_ISREG(found.st_mode) ? 0 : O_NONBLOCK;
        fd = ::open(descriptorPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | waiting);
        // Without /proc: the name once more, not waiting for anything.
        if (fd < 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    const int error = errno;
    ::close(path);
    errno = error;
    return fd;
}

int openParent(int folder)
{
    // A path descriptor needs no right to read the folder, only to search the one below.
    return ::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace posix

Answer reopenReadWrite(Native file, const std::string& name, Native& reopened)
{
    const int fd = ::open(descriptorPath(fdOf(file)).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        reopened = fd;
        return answered;
    }
    // No /proc here: by the name.
    if (errno == ENOENT)
        return posix::reopenByName(fdOf(file), name, reopened);
    return answerOf(false, Call::reopen);
}

Answer openFolder(const std::string& path, Native& folder)
{
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return answerOf(false, Call::lookUp);
    folder = fd;
    return answered;
}

Answer currentPath(Native file, std::string& path)
{
    std::string found(PATH_MAX, '\0');
    const ssize_t length = ::readlink(descriptorPath(fdOf(file)).c_str(), found.data(), found.size());
    // No /proc, or a path longer than any the system takes by name.
    if (length < 0)
        return {Step::nextWay, errno};
    if (length == 0 || static_cast<std::size_t>(length) >= found.size())
        return {Step::nextWay, ENAMETOOLONG};
    found.resize(static_cast<std::size_t>(length));
    path = std::move(found);
    return answered;
}

Answer reachedThroughDescriptor(const std::string& name, bool& through)
{
    open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const auto fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, name.c_str(), &how, sizeof how));
    through = false;
    if (fd >= 0) {
        ::close(fd);
        return answered;
    }
    // ELOOP also means too many links, which the open that follows reports.
    if (errno == ELOOP) {
        through = true;
        return answered;
    }
    const Answer resolved = classify(Call::other, errno);
    // No openat2 here (an older kernel, a filter, an emulator): followed by hand.
    if (resolved.step == Step::nextWay) {
        through = resolvesThroughProc(name);
        return answered;
    }
    return resolved;
}

Answer allocate(Native file, std::int64_t size)
{
    return answerOf(::fallocate(fdOf(file), 0, 0, static_cast<off_t>(size)) == 0, Call::allocate);
}

Answer overwritingNeedsRoom(Native file, bool& needsRoom)
{
    struct statfs system {};
    if (::fstatfs(fdOf(file), &system) != 0)
        return answerOf(false);
    needsRoom = true;
    switch (system.f_type) {
    // Known to write over a file's blocks where they lie.
    case EXT4_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
        needsRoom = false;
        return answered;
    case BTRFS_SUPER_MAGIC: {
        // A file kept from copy on write (chattr +C) is overwritten where it lies.
        int flags = 0;
        if (::ioctl(fdOf(file), FS_IOC_GETFLAGS, &flags) != 0)
            return answerOf(false);
        needsRoom = (flags & FS_NOCOW_FL) == 0;
        return answered;
    }
    // xfs and f2fs (blocks shared or written anew), ZFS, FUSE, NFS and overlays (whatever lies
    // below them), and whatever else cannot be told.
    default:
        return answered;
    }
}

Answer cloneInto(Native target, Native source)
{
    return answerOf(::ioctl(fdOf(target), FICLONE, fdOf(source)) == 0, Call::clone);
}

void prefault(unsigned char* data, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    // Faulting a page at a time costs a trap each; madvise wants whole pages.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    // A kernel before 5.14 refuses it, and the pages come as they are written: nothing to report.
    if (end > start)
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

void startWriteback(Native file)
{
    (void)::sync_file_range(fdOf(file), 0, 0, SYNC_FILE_RANGE_WRITE);
}

Answer createUnnamed(Native folder, std::uint32_t mode, Native& file)
{
    if (!canNameUnnamed())
        return {Step::nextWay, ENOENT};
    const int fd = ::openat(fdOf(folder), ".", O_TMPFILE | O_RDWR | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
    if (fd < 0)
        return classify(Call::createFile, errno);
    file = fd;
    return answered;
}

Answer nameUnnamed(Native file, Native folder, const std::string& name)
{
    static const bool root = ::geteuid() == 0; // as the process's, which do not change
    if (root && ::linkat(fdOf(file), "", fdOf(folder), name.c_str(), AT_EMPTY_PATH) == 0)
        return answered;
    if (root && errno == EEXIST)
        return answerOf(false, Call::nameFile);
    return answerOf(::linkat(AT_FDCWD, descriptorPath(fdOf(file)).c_str(), fdOf(folder), name.c_str(),
                             AT_SYMLINK_FOLLOW) == 0,
                    Call::nameFile);
}

Answer exchange(Native folder, const std::string& from, const std::string& to)
{
    return answerOf(::renameat2(fdOf(folder), from.c_str(), fdOf(folder), to.c_str(), RENAME_EXCHANGE) == 0,
                    Call::exchange);
}

Answer renameToFree(Native folder, const std::string& from, const std::string& to)
{
    return answerOf(::renameat2(fdOf(folder), from.c_str(), fdOf(folder), to.c_str(), RENAME_NOREPLACE) == 0,
                    Call::rename);
}

Answer refusesRenames(Native folder, bool& refuses)
{
    // statx, unlike the flags ioctl, answers for a folder opened only to work in.
    struct statx status {};
    if (::statx(fdOf(folder), "", AT_EMPTY_PATH, 0, &status) != 0)
        return answerOf(false);
    refuses = (status.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
    return answered;
}

Answer randomBytes(std::span<unsigned char> bytes)
{
    return answerOf(::getrandom(bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
}

} // namespace tileport::platform
