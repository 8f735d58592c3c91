#include "rewrite/platform.hpp"
#include "rewrite/posix/extras.hpp"

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <wctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// The calls that every POSIX system makes alike, Linux among them.

namespace tileport::platform {

namespace {

Answer lastAnswer(Call call = Call::other)
{
    return classify(call, errno);
}

Answer answerOf(bool succeeded, Call call = Call::other)
{
    return succeeded ? answered : lastAnswer(call);
}

using posix::fdOf;

Time timeOf(const struct timespec& time)
{
    return {time.tv_sec, time.tv_nsec};
}

} // namespace

namespace posix {

FileStatus statusFrom(const struct stat& status)
{
    FileStatus found;
    found.device = static_cast<std::uint64_t>(status.st_dev);
    found.index = static_cast<std::uint64_t>(status.st_ino);
    found.size = status.st_size;
#if defined(__APPLE__)
    found.modified = timeOf(status.st_mtimespec);
    found.changed = timeOf(status.st_ctimespec);
#else
    found.modified = timeOf(status.st_mtim);
    found.changed = timeOf(status.st_ctim);
#endif
    found.kind = S_ISREG(status.st_mode) ? Kind::regular : S_ISDIR(status.st_mode) ? Kind::folder : Kind::other;
    found.mode = status.st_mode & 07777;
    found.owner = status.st_uid;
    found.group = status.st_gid;
    found.links = static_cast<std::uint64_t>(status.st_nlink);
    found.blockSize = status.st_blksize;
    return found;
}

Answer reopenByName(int file, const std::string& name, Native& reopened)
{
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return classify(Call::reopen, errno);
    struct stat was {};
    struct stat now {};
    if (::fstat(file, &was) != 0 || ::fstat(fd, &now) != 0 || !sameNode(was, now)) {
        ::close(fd);
        return {Step::nextWay, EBADF};
    }
    reopened = fd;
    return answered;
}

} // namespace posix

Answer closeHandle(Native handle) noexcept
{
    // The descriptor is released even when close fails, so it is never retried.
    return ::close(fdOf(handle)) == 0 ? answered : Answer{Step::failed, errno};
}

Answer reportLateWrites(Native file)
{
    const int second = ::fcntl(fdOf(file), F_DUPFD_CLOEXEC, 0);
    if (second < 0)
        return {Step::failed, errno};
    return ::close(second) == 0 ? answered : Answer{Step::failed, errno};
}

Answer openToConvert(const std::string& name, Native& file, Answer& writing)
{
    writing = answered;
    // A FIFO opened read-write does not wait.
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const Answer refused = lastAnswer(Call::openToWrite);
        if (refused.step != Step::nextWay)
            return refused;
        writing = refused;
        fd = posix::openReadOnly(name);
        if (fd < 0)
            return {Step::failed, errno};
    }
    file = fd;
    return answered;
}

Answer openToWrite(const std::string& name, Native& file)
{
    // As `cat > name` opens it, less O_TRUNC.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return lastAnswer(Call::lookUp);
    file = fd;
    return answered;
}

Answer openToRead(const std::string& name, Native& file)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return lastAnswer(Call::lookUp);
    file = fd;
    return answered;
}

Answer openIn(Native folder, const std::string& name, Native& file)
{
    const int fd = ::openat(fdOf(folder), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return lastAnswer(Call::lookUp);
    file = fd;
    return answered;
}

Answer statusOf(Native file, FileStatus& status)
{
    struct stat found {};
    if (::fstat(fdOf(file), &found) != 0)
        return {Step::failed, errno};
    status = posix::statusFrom(found);
    return answered;
}

Answer statusOfName(const std::string& name, FileStatus& status)
{
    struct stat found {};
    if (::stat(name.c_str(), &found) != 0)
        return lastAnswer(Call::lookUp);
    status = posix::statusFrom(found);
    return answered;
}

Answer statusIn(Native folder, const std::string& name, FileStatus& status)
{
    struct stat found {};
    if (::fstatat(fdOf(folder), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0)
        return lastAnswer(Call::lookUp);
    status = posix::statusFrom(found);
    return answered;
}

Answer sizeBySeeking(Native file, std::int64_t& size)
{
    const off_t end = ::lseek(fdOf(file), 0, SEEK_END);
    if (end < 0 || ::lseek(fdOf(file), 0, SEEK_SET) != 0)
        return {Step::failed, errno};
    size = end;
    // A device opened not to wait is made to wait for data again (a FIFO never gets here: it
    // cannot seek).
    const int flags = ::fcntl(fdOf(file), F_GETFL);
    if (flags == -1 || ::fcntl(fdOf(file), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return {Step::failed, errno};
    return answered;
}

Answer namesIn(Native folder, std::vector<std::string>& names)
{
    // A descriptor of its own: reading moves its position, and closedir closes it.
    const int own = ::openat(fdOf(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return {Step::failed, errno};
    DIR* listing = ::fdopendir(own);
    if (listing == nullptr) {
        const int error = errno;
        ::close(own);
        return {Step::failed, error};
    }
    names.clear();
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        names.emplace_back(entry->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(listing);
    return error == 0 ? answered : Answer{Step::failed, error};
}

namespace {

// The folder the walk up has reached, closed once it has gone past it.
class WalkedFolder {
public:
    explicit WalkedFolder(int fd) noexcept : fd_(fd) {}
    WalkedFolder(const WalkedFolder&) = delete;
    WalkedFolder& operator=(const WalkedFolder&) = delete;
    ~WalkedFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    void moveTo(int fd) noexcept
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace

Answer nestingOf(Native folder, Native outer, Nesting& nesting)
{
    struct stat target {};
    struct stat at {};
    if (::fstat(fdOf(outer), &target) != 0 || ::fstat(fdOf(folder), &at) != 0)
        return {Step::failed, errno};
    nesting = Nesting::apart;
    if (posix::sameNode(at, target)) {
        nesting = Nesting::same;
        return answered;
    }
    // Each step from the descriptor the last one opened: a folder renamed or swapped for a link
    // meanwhile cannot turn the walk aside, as a path of ".." would be.
    WalkedFolder walked(-1);
    for (;;) {
        const int above = posix::openParent(walked.get() >= 0 ? walked.get() : fdOf(folder));
        if (above < 0)
            return {Step::failed, errno};
        walked.moveTo(above);
        struct stat up {};
        if (::fstat(above, &up) != 0)
            return {Step::failed, errno};
        if (posix::sameNode(up, target)) {
            nesting = Nesting::inside;
            return answered;
        }
        if (posix::sameNode(up, at))
            return answered;
        at = up;
    }
}

std::string errorText(int error)
{
    return std::strerror(error);
}

namespace {

// The next character of UTF-8 text, or the byte itself (as a character of its own, above every
// Unicode one) where the text is not UTF-8 there.
char32_t nextCharacter(const std::string& text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0x110000 + lead;
    }
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0x110000 + lead;
        }
        character = (character << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return character;
}

// Lower case in Unicode's terms, by the C library's UTF-8 locale where it has one.
wint_t lowered(char32_t character)
{
    static const locale_t unicode = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (const locale_t found = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                return found;
        return static_cast<locale_t>(nullptr);
    }();
    if (character > 0x10FFFF)
        return static_cast<wint_t>(character);
    if (unicode == static_cast<locale_t>(nullptr))
        return character < 0x80 ? static_cast<wint_t>(std::tolower(static_cast<int>(character)))
                                : static_cast<wint_t>(character);
    return ::towlower_l(static_cast<wint_t>(character), unicode);
}

} // namespace

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    std::size_t atA = 0;
    std::size_t atB = 0;
    while (atA < a.size() && atB < b.size())
        if (lowered(nextCharacter(a, atA)) != lowered(nextCharacter(b, atB)))
            return false;
    return atA == a.size() && atB == b.size();
}

Native standardOutput() noexcept
{
    return STDOUT_FILENO;
}

namespace {

// What read, write, pread or pwrite answered, as an Answer and the count.
Answer transferred(ssize_t got, Call call, std::size_t& moved)
{
    if (got < 0)
        return lastAnswer(call);
    moved = static_cast<std::size_t>(got);
    return answered;
}

} // namespace

Answer readSome(Native file, unsigned char* data, std::size_t size, std::size_t& moved)
{
    return transferred(::read(fdOf(file), data, size), Call::read, moved);
}

Answer writeSome(Native file, const unsigned char* data, std::size_t size, std::size_t& moved)
{
    return transferred(::write(fdOf(file), data, size), Call::write, moved);
}

Answer readSomeAt(Native file, unsigned char* data, std::size_t size, std::int64_t offset, std::size_t& moved)
{
    return transferred(::pread(fdOf(file), data, size, static_cast<off_t>(offset)), Call::read, moved);
}

Answer writeSomeAt(Native file, const unsigned char* data, std::size_t size, std::int64_t offset, std::size_t& moved)
{
    return transferred(::pwrite(fdOf(file), data, size, static_cast<off_t>(offset)), Call::writeAt, moved);
}

Answer truncate(Native file, std::int64_t size)
{
    return answerOf(::ftruncate(fdOf(file), static_cast<off_t>(size)) == 0);
}

Answer withinSizeLimit(std::int64_t size, bool& within)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return answerOf(false);
    within = limit.rlim_cur == RLIM_INFINITY || static_cast<rlim_t>(size) <= limit.rlim_cur;
    return answered;
}

Answer freeRoom(Native file, std::int64_t& bytes)
{
    struct statvfs system {};
    if (::fstatvfs(fdOf(file), &system) != 0)
        return {Step::failed, errno};
    bytes = static_cast<std::int64_t>(system.f_bavail) * static_cast<std::int64_t>(system.f_frsize);
    return answered;
}

Answer inHole(Native file, std::int64_t offset, bool& hole)
{
#ifdef SEEK_DATA
    // It moves the file position, which no step of a write in place uses: each transfer there is
    // at an offset.
    const off_t data = ::lseek(fdOf(file), static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0 && errno != ENXIO)
        return classify(Call::other, errno);
    hole = data < 0 || data != static_cast<off_t>(offset);
    return answered;
#else
    (void)file;
    (void)offset;
    (void)hole;
    return {Step::nextWay, ENOSYS};
#endif
}

Answer flush(Native file)
{
    return answerOf(::fsync(fdOf(file)) == 0);
}

Answer createNamed(Native folder, const std::string& name, std::uint32_t mode, Native& file)
{
    const int fd = ::openat(fdOf(folder), name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOCTTY,
                            static_cast<mode_t>(mode));
    if (fd < 0)
        return lastAnswer(Call::createFile);
    file = fd;
    return answered;
}

Answer makeFolder(Native folder, const std::string& name)
{
    return answerOf(::mkdirat(fdOf(folder), name.c_str(), 0777) == 0, Call::createFile);
}

Answer renameOver(Native folder, const std::string& from, const std::string& to)
{
    return answerOf(::renameat(fdOf(folder), from.c_str(), fdOf(folder), to.c_str()) == 0, Call::rename);
}

Answer linkAs(Native folder, const std::string& from, const std::string& to)
{
    return answerOf(::linkat(fdOf(folder), from.c_str(), fdOf(folder), to.c_str(), 0) == 0, Call::nameFile);
}

Answer remove(Native folder, const std::string& name)
{
    return answerOf(::unlinkat(fdOf(folder), name.c_str(), 0) == 0);
}

} // namespace tileport::platform
