// Loaded into the tool with LD_PRELOAD by tests (see injectedFaults.hpp), this makes chosen
// system calls fail as a kernel, a file system or a system-call filter may make them fail, and
// can play another writer at the last moment. Each fault is an environment variable:
//   TILEPORT_FAULT_EXCHANGE=N:E   the Nth renameat2 RENAME_EXCHANGE and every later one fail
//                                 with errno E
//   TILEPORT_FAULT_RENAME=E       every plain rename fails with errno E
//   TILEPORT_FAULT_TMPFILE=E      every open of an unnamed file (O_TMPFILE) fails with errno E
//   TILEPORT_FAULT_CREATE=E       every open that makes a named file (O_CREAT) fails with errno E
//   TILEPORT_FAULT_TAKEN=N        the first N opens that make a named file (O_CREAT | O_EXCL)
//                                 or links fail with EEXIST, as where another file has that name
//   TILEPORT_FAULT_FALLOCATE=E    every fallocate and posix_fallocate fails with errno E
//   TILEPORT_FAULT_SETXATTR=N:E   the Nth fsetxattr and every later one fail with errno E
//   TILEPORT_FAULT_PWRITE=N:E     the Nth pwrite writes half its bytes and the next one fails
//                                 with errno E: a write in place stopped part-way; later ones
//                                 succeed
//   TILEPORT_FAULT_CLOSE=N:E      the Nth close of a regular file written through since its
//                                 last close, by any descriptor, and every later one fail with
//                                 errno E, the descriptor released: as FUSE and NFS report at a
//                                 close the write they could not finish
//   TILEPORT_FAULT_REPLACE=PATH   just before the first exchange, the file PATH is renamed over
//                                 the exchange's target
//   TILEPORT_FAULT_PAUSE=MS       the first exchange or rename, whichever comes first, waits MS
//                                 milliseconds first, while the new file has its temporary name
// The calls themselves are made straight to the kernel.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

struct Fault {
    long from = 0; // the first call that fails, counting from 1; 0: none
    int error = 0;
    long calls = 0;

    // Whether this call fails; errno is set when it does.
    bool strikes()
    {
        ++calls;
        if (from == 0 || calls < from)
            return false;
        errno = error;
        return true;
    }
};

Fault faultFrom(const char* variable, bool counted)
{
    Fault fault;
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return fault;
    long from = 1;
    int error = 0;
    if (counted ? std::sscanf(value, "%ld:%d", &from, &error) == 2 : std::sscanf(value, "%d", &error) == 1)
        fault = Fault{from, error, 0};
    return fault;
}

Fault& exchangeFault()
{
    static Fault fault = faultFrom("TILEPORT_FAULT_EXCHANGE", true);
    return fault;
}

Fault& renameFault()
{
    static Fault fault = faultFrom("TILEPORT_FAULT_RENAME", false);
    return fault;
}

Fault& tmpfileFault()
{
    static Fault fault = faultFrom("TILEPORT_FAULT_TMPFILE", false);
    return fault;
}

Fault& createFault()
{
    static Fault fault = faultFrom("TILEPORT_FAULT_CREATE", false);
    return fault;
}

Fault& fallocateFault()
{
    static Fault fault = faultFrom("TILEPORT_FAULT_FALLOCATE", false);
    return fault;
}

Fault& setxattrFault()
{
    static Fault fault = faultFrom("TILEPORT_FAULT_SETXATTR", true);
    return fault;
}

Fault& closeFault()
{
    static Fault fault = faultFrom("TILEPORT_FAULT_CLOSE", true);
    return fault;
}

// The files written since a close of theirs, by device and inode; a run writes few.
struct WrittenFile {
    dev_t device = 0;
    ino_t inode = 0;
};
WrittenFile written[64];
int writtenCount = 0;

bool regularFile(int fd, WrittenFile& file)
{
    struct stat status {};
    if (::syscall(SYS_fstat, fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    file = {status.st_dev, status.st_ino};
    return true;
}

int writtenIndex(const WrittenFile& file)
{
    for (int i = 0; i < writtenCount; ++i)
        if (written[i].device == file.device && written[i].inode == file.inode)
            return i;
    return -1;
}

void noteWritten(int fd, long moved)
{
    WrittenFile file;
    if (moved <= 0 || closeFault().from == 0 || !regularFile(fd, file) || writtenIndex(file) >= 0 ||
        writtenCount == static_cast<int>(sizeof written / sizeof written[0]))
        return;
    written[writtenCount++] = file;
}

// Whether this close is of a file written since its last close; forgets the file if it is.
bool closesWrittenFile(int fd)
{
    WrittenFile file;
    if (closeFault().from == 0 || !regularFile(fd, file))
        return false;
    const int at = writtenIndex(file);
    if (at < 0)
        return false;
    written[at] = written[--writtenCount];
    return true;
}

void pauseOnce()
{
    static bool paused = false;
    if (const char* pause = std::getenv("TILEPORT_FAULT_PAUSE"); pause != nullptr && !paused) {
        paused = true;
        const long milliseconds = std::strtol(pause, nullptr, 10);
        timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000};
        // Signals held meanwhile stay held; any other ends the process here.
        while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
}

int exchangeOrRename(int oldFolder, const char* oldName, int newFolder, const char* newName, unsigned flags)
{
    if ((flags & RENAME_EXCHANGE) != 0) {
        static bool replaced = false;
        if (const char* other = std::getenv("TILEPORT_FAULT_REPLACE"); other != nullptr && !replaced) {
            replaced = true;
            (void)::syscall(SYS_renameat2, AT_FDCWD, other, newFolder, newName, 0);
        }
        pauseOnce();
        if (exchangeFault().strikes())
            return -1;
    } else {
        pauseOnce();
        if (renameFault().strikes())
            return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, flags));
}

// Whether this attempt at a new name finds it taken; errno is set when it does.
bool nameTaken()
{
    static long taken = [] {
        const char* value = std::getenv("TILEPORT_FAULT_TAKEN");
        return value != nullptr ? std::strtol(value, nullptr, 10) : 0L;
    }();
    if (taken <= 0)
        return false;
    --taken;
    errno = EEXIST;
    return true;
}

int openWithMode(int folder, const char* name, int flags, va_list rest)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        mode = static_cast<mode_t>(va_arg(rest, int));
    if ((flags & O_TMPFILE) == O_TMPFILE && tmpfileFault().strikes())
        return -1;
    if ((flags & O_CREAT) != 0 && (flags & O_TMPFILE) != O_TMPFILE && createFault().strikes())
        return -1;
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && (flags & O_TMPFILE) != O_TMPFILE && nameTaken())
        return -1;
    return static_cast<int>(::syscall(SYS_openat, folder, name, flags, mode));
}

} // namespace

extern "C" {

int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName, unsigned flags)
{
    return exchangeOrRename(oldFolder, oldName, newFolder, newName, flags);
}

int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName)
{
    return exchangeOrRename(oldFolder, oldName, newFolder, newName, 0);
}

int rename(const char* oldName, const char* newName)
{
    return exchangeOrRename(AT_FDCWD, oldName, AT_FDCWD, newName, 0);
}

int openat(int folder, const char* name, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = openWithMode(folder, name, flags, rest);
    va_end(rest);
    return fd;
}

int openat64(int folder, const char* name, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = openWithMode(folder, name, flags, rest);
    va_end(rest);
    return fd;
}

int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags)
{
    if (nameTaken())
        return -1;
    return static_cast<int>(::syscall(SYS_linkat, oldFolder, oldName, newFolder, newName, flags));
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    if (fallocateFault().strikes())
        return -1;
    return static_cast<int>(::syscall(SYS_fallocate, fd, mode, offset, length));
}

int fallocate64(int fd, int mode, off_t offset, off_t length)
{
    return fallocate(fd, mode, offset, length);
}

// Answers with the error rather than setting errno, and never writes zeros in its stead.
int posix_fallocate(int fd, off_t offset, off_t length)
{
    const int error = errno;
    const int answer = fallocate(fd, 0, offset, length) == 0 ? 0 : errno;
    errno = error;
    return answer;
}

int posix_fallocate64(int fd, off_t offset, off_t length)
{
    return posix_fallocate(fd, offset, length);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static Fault fault = faultFrom("TILEPORT_FAULT_PWRITE", true);
    ++fault.calls;
    if (fault.from != 0 && fault.calls == fault.from && size > 1)
        size /= 2;
    else if (fault.from != 0 && fault.calls == fault.from + 1) {
        errno = fault.error;
        return -1;
    }
    const auto moved = static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, data, size, offset));
    noteWritten(fd, moved);
    return moved;
}

ssize_t write(int fd, const void* data, size_t size)
{
    const auto moved = static_cast<ssize_t>(::syscall(SYS_write, fd, data, size));
    noteWritten(fd, moved);
    return moved;
}

int close(int fd)
{
    const bool fails = closesWrittenFile(fd);
    const auto closed = static_cast<int>(::syscall(SYS_close, fd));
    if (closed == 0 && fails && closeFault().strikes())
        return -1;
    return closed;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
{
    return pwrite(fd, data, size, offset);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    if (setxattrFault().strikes())
        return -1;
    return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

} // extern "C"
