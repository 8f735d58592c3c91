#include "convert/rewrite/temporaryFile.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tileport {

namespace {

// Every signal whose default action ends the process and that a process may catch, and the
// real-time ones after them.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                 SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

sigset_t heldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals)
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

// The randomness of many names is asked for at once; the names are unpredictable, so that
// nobody can have a file of that name waiting in a shared folder.
class NamePool {
public:
    // Six letters, or an empty string with errno set when the kernel has no randomness to give.
    std::string next()
    {
        constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        constexpr std::size_t length = 6;
        if (used_ + length > bytes_.size()) {
            if (::getrandom(bytes_.data(), bytes_.size(), 0) != static_cast<ssize_t>(bytes_.size()))
                return {};
            used_ = 0;
        }
        std::string name;
        for (std::size_t i = 0; i < length; ++i)
            name += letters[bytes_[used_++] % letters.size()];
        return name;
    }

private:
    std::array<unsigned char, 240> bytes_ {};
    std::size_t used_ = bytes_.size();
};

NamePool names;

// An unused name in the folder, made by the given step (create or link) on each candidate.
template <typename Make>
RewriteResult makeUnderFreeName(const char* prefix, std::string& name, Make make)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string suffix = names.next();
        if (suffix.empty())
            return systemFailure(RewriteResult::Outcome::writeFailed);
        name = prefix + suffix;
        if (make(name))
            return rewriteDone;
        if (errno != EEXIST) {
            const int error = errno;
            name.clear();
            return failure(RewriteResult::Outcome::writeFailed, error);
        }
    }
    name.clear();
    return failure(RewriteResult::Outcome::writeFailed, EEXIST);
}

constexpr int newFileFlags = O_RDWR | O_CLOEXEC | O_NOCTTY;

// Links a file made without a name. Root may link the descriptor itself; anyone may link it
// through /proc.
bool linkUnnamed(int fd, int folder, const std::string& name)
{
    static const bool root = ::geteuid() == 0; // as the process's, which do not change
    if (root && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (root && errno == EEXIST)
        return false;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, link.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

void setUpSignals()
{
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_DFL)
            ::signal(signal, SIG_IGN);
    }
}

SignalsHeld::SignalsHeld() noexcept
{
    static const sigset_t held = heldSignals();
    held_ = ::pthread_sigmask(SIG_BLOCK, &held, &saved_) == 0;
}

SignalsHeld::~SignalsHeld()
{
    if (held_)
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

RewriteResult TemporaryFile::create(int folder, const char* prefix, mode_t mode, mode_t namedMode, bool withName,
                                    std::optional<TemporaryFile>& made)
{
    made.emplace(folder, prefix);
    if (!withName) {
        const int fd = ::openat(folder, ".", O_TMPFILE | newFileFlags, mode);
        if (fd >= 0) {
            made->fd_ = FileDescriptor(fd);
            return rewriteDone;
        }
        // No file without a name here (EOPNOTSUPP; EISDIR on kernels that predate it): one with
        // a name, under held signals from the start.
        if (!notSupportedHere(errno) && errno != EISDIR) {
            const RewriteResult result = systemFailure(RewriteResult::Outcome::writeFailed);
            made.reset();
            return result;
        }
        // A name of its own in a folder that keeps every name could never be removed.
        if (refusesRenames(folder)) {
            made.reset();
            return failure(RewriteResult::Outcome::writeFailed, EPERM);
        }
    }
    TemporaryFile& file = *made;
    file.held_.emplace();
    const RewriteResult result = makeUnderFreeName(prefix, file.name_, [&](const std::string& name) {
        file.fd_ = FileDescriptor(::openat(folder, name.c_str(), O_CREAT | O_EXCL | newFileFlags, namedMode));
        return file.fd_.isOpen();
    });
    if (!result.ok())
        made.reset();
    return result;
}

TemporaryFile::~TemporaryFile()
{
    if (!name_.empty() && !placed_)
        (void)::unlinkat(folder_, name_.c_str(), 0);
    (void)fd_.close();
    held_.reset(); // last: a signal held meanwhile ends the process only now
}

RewriteResult TemporaryFile::giveOwnName()
{
    if (!name_.empty())
        return rewriteDone;
    return makeUnderFreeName(prefix_, name_,
                             [&](const std::string& name) { return linkUnnamed(fd_.get(), folder_, name); });
}

RewriteResult TemporaryFile::settle()
{
    if (!held_)
        held_.emplace();
    if (const RewriteResult named = giveOwnName(); !named.ok())
        return named;
    if (!fd_.close())
        return systemFailure(RewriteResult::Outcome::writeFailed);
    return rewriteDone;
}

RewriteResult TemporaryFile::swapOnto(const std::string& name,
                                      const std::function<bool(const struct stat&)>& acceptDisplaced)
{
    const char* own = name_.c_str();
    if (::renameat2(folder_, own, folder_, name.c_str(), RENAME_EXCHANGE) != 0) {
        // The name was removed or renamed away since it was checked: another writer's doing.
        if (errno == ENOENT)
            return failure(RewriteResult::Outcome::changed, ENOENT);
        return systemFailure(RewriteResult::Outcome::writeFailed);
    }
    struct stat displaced {};
    if (::fstatat(folder_, own, &displaced, AT_SYMLINK_NOFOLLOW) == 0 && acceptDisplaced(displaced)) {
        (void)::unlinkat(folder_, own, 0);
        placed_ = true;
        return rewriteDone;
    }
    // The displaced file is another writer's: back under its name, by a second swap or else by
    // a rename over this one.
    if (::renameat2(folder_, own, folder_, name.c_str(), RENAME_EXCHANGE) == 0)
        return failure(RewriteResult::Outcome::changed);
    if (::renameat(folder_, own, folder_, name.c_str()) == 0) {
        placed_ = true; // this file is gone with the rename
        return failure(RewriteResult::Outcome::changed);
    }
    // Stranded: name holds this file, its own name the other writer's, which must not be removed.
    const int error = errno;
    placed_ = true;
    stranded_ = true;
    return failure(RewriteResult::Outcome::writeFailed, error);
}

RewriteResult TemporaryFile::moveOnto(const std::string& name)
{
    if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0)
        return systemFailure(RewriteResult::Outcome::writeFailed);
    placed_ = true;
    return rewriteDone;
}

RewriteResult TemporaryFile::linkAs(const std::string& name)
{
    if (!held_)
        held_.emplace();
    if (name_.empty()) {
        if (!linkUnnamed(fd_.get(), folder_, name))
            return systemFailure(RewriteResult::Outcome::writeFailed);
        placed_ = true;
        return fd_.close() ? rewriteDone : systemFailure(RewriteResult::Outcome::writeFailed);
    }
    if (!fd_.close())
        return systemFailure(RewriteResult::Outcome::writeFailed);
    if (::renameat2(folder_, name_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) == 0) {
        placed_ = true;
        return rewriteDone;
    }
    // Without a rename that spares a file of that name, a second link and the first unlinked.
    if (!notSupportedHere(errno) || ::linkat(folder_, name_.c_str(), folder_, name.c_str(), 0) != 0)
        return systemFailure(RewriteResult::Outcome::writeFailed);
    return rewriteDone; // the destructor unlinks the temporary name
}

bool refusesRenames(int folder)
{
    // statx, unlike the flags ioctl, answers for a folder opened only to work in.
    struct statx status {};
    return ::statx(folder, "", AT_EMPTY_PATH, 0, &status) == 0 &&
           (status.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

} // namespace tileport
