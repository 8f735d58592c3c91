#include "convert/rewrite/temporaryFile.hpp"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

namespace tileport {

namespace {

// Unpredictable, so that nobody can have a file of that name waiting in a shared folder.
std::string randomSuffix()
{
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's randomness the exclusive create still keeps others' files safe.
        auto mixed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     (static_cast<unsigned long long>(::getpid()) << 32);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(mixed);
            mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes)
        suffix += letters[byte % letters.size()];
    return suffix;
}

} // namespace

int TemporaryFile::create(int folder, std::string_view prefix, std::optional<TemporaryFile>& made)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        made.emplace(folder, std::string(prefix) + randomSuffix());
        int error = 0;
        {
            const SignalsHeld held;
            const int fd = ::openat(folder, made->removal_.name().c_str(),
                                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
            if (fd >= 0) {
                made->fd_ = FileDescriptor(fd);
                made->created_ = true;
                made->removal_.arm();
                return 0;
            }
            error = errno;
        }
        made.reset();
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

TemporaryFile::~TemporaryFile()
{
    if (!created_ || placed_)
        return;
    const SignalsHeld held;
    (void)::unlinkat(removal_.folder(), removal_.name().c_str(), 0);
    removal_.disarm();
}

bool TemporaryFile::moveOnto(const std::string& name)
{
    const SignalsHeld held;
    placed_ = ::renameat(removal_.folder(), removal_.name().c_str(), removal_.folder(), name.c_str()) == 0;
    const int error = errno;
    if (placed_)
        removal_.disarm();
    errno = error;
    return placed_;
}

TemporaryFile::Swap TemporaryFile::swapOnto(const std::string& name,
                                            const std::function<bool(const struct stat&)>& acceptDisplaced)
{
    // Held until the end: for a moment this file's own name holds the file it displaced, which
    // a signal must not remove.
    const SignalsHeld held;
    const int folder = removal_.folder();
    const char* ownName = removal_.name().c_str();
    if (::renameat2(folder, ownName, folder, name.c_str(), RENAME_EXCHANGE) != 0)
        return Swap::failed;
    struct stat displaced {};
    if (::fstatat(folder, ownName, &displaced, AT_SYMLINK_NOFOLLOW) == 0 && acceptDisplaced(displaced)) {
        placed_ = true;
        removal_.disarm();
        (void)::unlinkat(folder, ownName, 0);
        return Swap::placed;
    }
    if (::renameat2(folder, ownName, folder, name.c_str(), RENAME_EXCHANGE) == 0)
        return Swap::keptOut;
    // What this name holds now is another writer's file, which must not be removed.
    placed_ = true;
    removal_.disarm();
    return Swap::stranded;
}

} // namespace tileport
