#include "convert/rewrite/rewrite.hpp"

#include "convert/rewrite/descriptors.hpp"
#include "convert/rewrite/identity.hpp"
#include "convert/rewrite/temporaryFile.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <linux/openat2.h>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;

// ---- Opening: the one resolution of the name -------------------------------------------------

// A file opened to be rewritten. Where the name was a symbolic link, fd is the link's target,
// so that a rewrite replaces the target, not the link.
struct OpenedFile {
    FileDescriptor fd;
    // The folder that held the file under name when it was opened, or -1 when that could not be
    // confirmed (then only fd may be written). Borrowed from lastFolder below.
    int folder = -1;
    std::string name;
    struct stat status {};
    int openError = 0; // why the file could not be opened for writing, if it could not
};

// The folder of the last file, kept open for the next: a batch works in a few folders. Reusing
// it is as safe as opening it again, since only the check of the file's name in it lets a new
// file be made there.
struct LastFolder {
    std::string path;
    FileDescriptor fd;
};
LastFolder lastFolder;

int openFolder(const std::string& path, bool afresh = false)
{
    if (afresh || !lastFolder.fd.isOpen() || lastFolder.path != path) {
        lastFolder.fd = FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        lastFolder.path = lastFolder.fd.isOpen() ? path : std::string();
    }
    return lastFolder.fd.get();
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Where the kernel says the open file is now; empty when it cannot say.
std::string currentPath(int fd)
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(descriptorPath(fd).c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

bool holdsFile(int folder, const std::string& name, const struct stat& status)
{
    struct stat there {};
    return folder >= 0 && ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(there, status);
}

// The folder, if it holds the file under that name: only then may a new file take its place.
// The folder's path is resolved again here; the check on the name in it is what makes that safe.
bool takeFolder(OpenedFile& file, const std::string& path)
{
    std::string name = leafOf(path);
    if (name.empty())
        return false;
    const std::string folderPath = folderOf(path);
    const bool kept = lastFolder.fd.isOpen() && lastFolder.path == folderPath;
    int folder = openFolder(folderPath);
    if (!holdsFile(folder, name, file.status)) {
        // The folder kept from the last file may have been renamed since, another put in its place.
        if (!kept)
            return false;
        folder = openFolder(folderPath, true);
        if (!holdsFile(folder, name, file.status))
            return false;
    }
    file.folder = folder;
    file.name = std::move(name);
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

bool deniesWriting(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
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

// Opens the named file read-write where allowed, else read-only (openError set), following
// symbolic links as the kernel does for any program. A regular file is opened as usual (a lease
// on it is waited for); a FIFO cannot hang the run.
RewriteResult openToConvert(const std::string& name, OpenedFile& file)
{
    // A FIFO opened read-write does not wait.
    file.fd = FileDescriptor(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!file.fd.isOpen()) {
        file.openError = errno;
        if (!deniesWriting(file.openError))
            return failure(Outcome::cannotOpen, file.openError);
        file.fd = openReadOnly(name);
        if (!file.fd.isOpen())
            return systemFailure(Outcome::cannotOpen);
    }
    if (::fstat(file.fd.get(), &file.status) != 0)
        return systemFailure(Outcome::cannotOpen);
    if (S_ISDIR(file.status.st_mode))
        return failure(Outcome::cannotOpen, EISDIR);
    if (!S_ISREG(file.status.st_mode)) {
        const int flags = ::fcntl(file.fd.get(), F_GETFL);
        if (flags == -1 || ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
            return systemFailure(Outcome::cannotOpen);
        return rewriteDone;
    }
    findFolder(file, name);
    return rewriteDone;
}

// ---- Checks for another writer --------------------------------------------------------------

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Nobody has written the file since it was opened: its size and modification time are as then
// (a rename moves its change time, not these).
bool unwritten(const struct stat& now, const struct stat& then)
{
    return sameFile(now, then) && now.st_size == then.st_size && sameTime(now.st_mtim, then.st_mtim);
}

// Nor changed its mode, owner, attributes or links: its change time too is as then. The name is
// checked by the swap, which sees the file it displaces.
RewriteResult unchangedSinceOpened(const OpenedFile& file)
{
    struct stat now {};
    if (::fstat(file.fd.get(), &now) != 0)
        return systemFailure(Outcome::writeFailed);
    if (!unwritten(now, file.status) || !sameTime(now.st_ctim, file.status.st_ctim))
        return failure(Outcome::changed);
    return rewriteDone;
}

// ---- Writing in place -----------------------------------------------------------------------

// Makes sure that writing size bytes over the file cannot stop for want of room: below the
// file-size limit, every block allocated. Where the file system cannot allocate ahead, each
// block that may be a hole gets its zero byte written again, which allocates it and leaves the
// content as it is; beyond the old end, zeros that the new content then covers.
RewriteResult reserveRoom(int fd, std::size_t size, const struct stat& status)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        return failure(Outcome::writeFailed, EFBIG);
    const auto end = static_cast<off_t>(size);
    if (::fallocate(fd, 0, 0, end) == 0)
        return rewriteDone;
    if (!notSupportedHere(errno) && errno != ENODEV)
        return systemFailure(Outcome::writeFailed);
    const off_t block = status.st_blksize > 0 ? status.st_blksize : 4096;
    for (off_t offset = 0; offset < end; offset += block) {
        unsigned char byte = 0;
        const off_t probe = std::min(offset + block, end) - 1;
        if (probe < status.st_size) {
            const ssize_t got = ::pread(fd, &byte, 1, probe);
            if (got < 0)
                return systemFailure(Outcome::writeFailed);
            if (got == 1 && byte != 0)
                continue;
        }
        if (::pwrite(fd, "", 1, probe) != 1)
            return systemFailure(Outcome::writeFailed);
    }
    return rewriteDone;
}

RewriteResult writeOver(int fd, std::span<const unsigned char> content, off_t oldSize)
{
    if (!writeAllAt(fd, content.data(), content.size(), 0))
        return systemFailure(Outcome::writeFailed);
    if (static_cast<off_t>(content.size()) < oldSize && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        return systemFailure(Outcome::writeFailed);
    return rewriteDone;
}

// Whether the file holds these bytes and no more: nobody wrote it between the write and now.
bool holdsExactly(int fd, std::span<const unsigned char> content)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_size != static_cast<off_t>(content.size()))
        return false;
    std::vector<unsigned char> piece(std::min(content.size(), std::size_t{1} << 16));
    for (std::size_t offset = 0; offset < content.size(); offset += piece.size()) {
        const std::size_t length = std::min(piece.size(), content.size() - offset);
        const auto expected = content.subspan(offset, length);
        if (!readExactlyAt(fd, piece.data(), length, static_cast<off_t>(offset)) ||
            !std::equal(expected.begin(), expected.end(), piece.begin()))
            return false;
    }
    return true;
}

// The bytes go over the old ones through the descriptor, which keeps the file whatever it is:
// its inode, links, and identity (what writing takes is given back).
RewriteResult writeInPlace(OpenedFile& file, std::span<const unsigned char> content)
{
    const int fd = file.fd.get();
    if (!S_ISREG(file.status.st_mode)) {
        const SignalsHeld held;
        if (!writeAllAt(fd, content.data(), content.size(), 0) &&
            (errno != ESPIPE || !writeAll(fd, content.data(), content.size())))
            return systemFailure(Outcome::writeFailed);
        return file.fd.close() ? rewriteDone : systemFailure(Outcome::writeFailed);
    }
    if (const RewriteResult unchanged = unchangedSinceOpened(file); !unchanged.ok())
        return unchanged;
    KeptThroughWriting kept;
    if (const RewriteResult saved = kept.save(fd, file.status); !saved.ok())
        return saved;
    const off_t oldSize = file.status.st_size;
    // Kept only where giving back could still fail after the write: the old bytes go back then.
    std::optional<FileBuffer> old;
    if (kept.anything()) {
        old.emplace(static_cast<std::size_t>(oldSize));
        if (!old->allocated())
            return failure(Outcome::cannotAllocate, ENOMEM);
        if (!readExactlyAt(fd, old->bytes().data(), old->bytes().size(), 0))
            return failure(Outcome::readFailed, errno);
    }
    // A signal may not stop the writing half-way; it ends the run once the file is whole.
    const SignalsHeld held;
    RewriteResult result = reserveRoom(fd, content.size(), file.status);
    if (result.ok())
        result = writeOver(fd, content, oldSize);
    else if (static_cast<off_t>(content.size()) > oldSize)
        (void)::ftruncate(fd, oldSize); // the zeros reserved beyond the old end
    const RewriteResult restored = kept.restore(fd);
    if (result.ok() && !restored.ok()) {
        if (old)
            (void)writeOver(fd, old->bytes(), static_cast<off_t>(content.size()));
        (void)kept.restore(fd);
        result = restored;
    }
    // Another writer's bytes between the write and the giving back would carry what was given
    // back; a write after this check takes it away itself.
    if (result.ok() && kept.anything() && !holdsExactly(fd, content)) {
        kept.withdraw(fd);
        result = failure(Outcome::changed);
    }
    if (!file.fd.close() && result.ok())
        result = systemFailure(Outcome::writeFailed);
    return result;
}

// ---- Replacing ------------------------------------------------------------------------------

bool canTakeNewFile(const OpenedFile& file)
{
    return S_ISREG(file.status.st_mode) && file.status.st_nlink == 1 && file.folder >= 0 &&
           !refusesRenames(file.folder);
}

// A folder closed to new files: written in place instead.
bool refusesNewFiles(int error)
{
    return error == EACCES || error == EROFS || notSupportedHere(error);
}

// A rename that cannot replace the file here (a mount point, a folder that takes no renames
// after all, a filter): written in place instead.
bool renameCannotReplace(int error)
{
    return error == EBUSY || error == EXDEV || error == EACCES || notSupportedHere(error);
}

// A rename over a file makes ext4 start writing the new one out at once, its guard against a
// power cut leaving a file of zeros; a swap does not, so that is started here.
void startWriteback(int fd)
{
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Up to this size the new file has a name from the start: written in well under a millisecond,
// it lives too short a time for signals held all along to be felt.
constexpr std::size_t smallFile = std::size_t{1} << 20;

RewriteResult replaceContent(OpenedFile& file, std::span<const unsigned char> content, const char* prefix)
{
    if (!canTakeNewFile(file))
        return writeInPlace(file, content);
    std::optional<TemporaryFile> temporary;
    // Made with the old permission bits, which it keeps when nothing else changes them. Nobody
    // can open a file that has no name; one with a name is the caller's alone until it has the
    // old one's identity: others' bits could let in whom the old file's list keeps out, and a
    // folder's group or default list reaches it before that is given.
    const mode_t bits = file.status.st_mode & 0777;
    const mode_t namedBits = bits & 0600;
    const bool small = content.size() <= smallFile;
    if (const RewriteResult made = TemporaryFile::create(file.folder, prefix, bits, namedBits, small, temporary);
        !made.ok())
        return refusesNewFiles(made.error) ? writeInPlace(file, content) : made;
    if (!writeAll(temporary->fd(), content.data(), content.size()))
        return systemFailure(Outcome::writeFailed);
    if (!giveIdentity(file.fd.get(), file.status, temporary->fd()).ok()) {
        temporary.reset();
        return writeInPlace(file, content);
    }
    startWriteback(temporary->fd());
    if (const RewriteResult settled = temporary->settle(); !settled.ok())
        return settled;
    // From here signals are held until the temporary has taken the name or is gone.
    if (const RewriteResult unchanged = unchangedSinceOpened(file); !unchanged.ok())
        return unchanged;
    // The swap moves the displaced file's change time, so a chmod, chown or new link since the
    // last check shows only in the mode, owner and link count themselves.
    const auto isFileRead = [&file](const struct stat& displaced) {
        return unwritten(displaced, file.status) && displaced.st_mode == file.status.st_mode &&
               displaced.st_uid == file.status.st_uid && displaced.st_gid == file.status.st_gid &&
               displaced.st_nlink == file.status.st_nlink;
    };
    const RewriteResult swapped = temporary->swapOnto(file.name, isFileRead);
    if (swapped.ok() || swapped.outcome == Outcome::changed || temporary->stranded())
        return swapped;
    RewriteResult moved = swapped;
    if (notSupportedHere(swapped.error)) {
        moved = temporary->moveOnto(file.name);
        if (moved.ok())
            return moved;
    }
    if (!renameCannotReplace(moved.error))
        return moved;
    temporary.reset();
    return writeInPlace(file, content);
}

// ---- The conversion -------------------------------------------------------------------------

std::optional<off_t> measure(const OpenedFile& file)
{
    if (S_ISREG(file.status.st_mode))
        return file.status.st_size;
    const off_t end = ::lseek(file.fd.get(), 0, SEEK_END);
    if (end < 0 || ::lseek(file.fd.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    return end;
}

// Each piece is converted right after it is read, while it is still in the cache: one pass over
// a large buffer instead of two. Pieces are of even size, so no word is split.
bool readAndConvert(int fd, std::span<unsigned char> buffer, BufferConversion convert)
{
    constexpr std::size_t piece = std::size_t{1} << 20;
    for (std::size_t offset = 0; offset < buffer.size(); offset += piece) {
        const std::span<unsigned char> part = buffer.subspan(offset, std::min(piece, buffer.size() - offset));
        if (!readExactly(fd, part.data(), part.size()))
            return false;
        convert(part);
    }
    return true;
}

RewriteResult rewrite(const std::string& name, BufferConversion convert)
{
    OpenedFile file;
    if (const RewriteResult opened = openToConvert(name, file); !opened.ok())
        return opened;
    const std::optional<off_t> size = measure(file);
    if (!size || static_cast<std::uintmax_t>(*size) >
                     static_cast<std::uintmax_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return failure(Outcome::cannotAllocate, size ? EFBIG : errno);
    const FileBuffer buffer(static_cast<std::size_t>(*size));
    if (!buffer.allocated())
        return failure(Outcome::cannotAllocate, ENOMEM);
    if (!readAndConvert(file.fd.get(), buffer.bytes(), convert))
        return failure(Outcome::readFailed, errno);
    if (file.openError != 0)
        return failure(Outcome::notWritable, file.openError);
    if (buffer.bytes().empty())
        return rewriteDone;
    return replaceContent(file, buffer.bytes(), ".tileport-");
}

// ---- A picture ------------------------------------------------------------------------------

// Whether resolving the name passes through a /proc/self/fd link (as /dev/stdout does): such a
// name is an open file of the process, to be written through whatever it is.
bool reachedThroughDescriptor(const std::string& name)
{
    open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const auto fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, name.c_str(), &how, sizeof how));
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // ELOOP also means too many links, which the open that follows reports.
    return errno == ELOOP;
}

RewriteResult writeThrough(int fd, const struct stat& status, std::span<const unsigned char> content)
{
    if (!writeAll(fd, content.data(), content.size()))
        return systemFailure(Outcome::writeFailed);
    // As `cat > name`, less the truncation beforehand that would lose the old bytes on a failure.
    if (S_ISREG(status.st_mode) && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        return systemFailure(Outcome::writeFailed);
    return rewriteDone;
}

RewriteResult writeNewFile(const std::string& name, std::span<const unsigned char> content)
{
    const int folder = openFolder(folderOf(name));
    if (folder < 0)
        return systemFailure(Outcome::writeFailed);
    std::optional<TemporaryFile> temporary;
    if (const RewriteResult made = TemporaryFile::create(folder, ".tileview-", 0666, 0666, false, temporary); !made.ok())
        return made;
    if (!writeAll(temporary->fd(), content.data(), content.size()))
        return systemFailure(Outcome::writeFailed);
    return temporary->linkAs(leafOf(name));
}

RewriteResult writeWhole(const std::string& name, std::span<const unsigned char> content)
{
    const bool throughDescriptor = reachedThroughDescriptor(name);
    OpenedFile file;
    // As `cat > name` opens it, less O_TRUNC: a FIFO waits for its reader.
    file.fd = FileDescriptor(::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.fd.isOpen())
        return errno == ENOENT ? writeNewFile(name, content) : systemFailure(Outcome::writeFailed);
    if (::fstat(file.fd.get(), &file.status) != 0)
        return systemFailure(Outcome::writeFailed);
    if (throughDescriptor || !S_ISREG(file.status.st_mode))
        return writeThrough(file.fd.get(), file.status, content);
    findFolder(file, name);
    return replaceContent(file, content, ".tileview-");
}

} // namespace

RewriteResult rewriteFile(const std::string& name, BufferConversion convert)
{
    try {
        return rewrite(name, convert);
    } catch (const std::bad_alloc&) {
        // Names and paths are small, but even they may not fit when memory is exhausted.
        return failure(Outcome::cannotAllocate, ENOMEM);
    }
}

RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content)
{
    try {
        return writeWhole(name, content);
    } catch (const std::bad_alloc&) {
        return failure(Outcome::cannotAllocate, ENOMEM);
    }
}

} // namespace tileport
