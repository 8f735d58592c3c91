#include "convert/replaceContent.hpp"

#include "convert/fileIo.hpp"
#include "convert/folderOf.hpp"
#include "convert/interruptCleanup.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A new file beside the target, removed when dropped unless it has taken the target's place.
class TemporaryFile {
public:
    TemporaryFile(std::string path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd))
    {
        removeOnInterrupt(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removed before the registration ends, so that no moment is left uncovered; a second
    // unlink by the handler only finds the name gone.
    ~TemporaryFile()
    {
        if (!placed_)
            (void)::unlink(path_.c_str());
        keepOnInterrupt();
    }

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    [[nodiscard]] bool close() noexcept { return fd_.close(); }
    [[nodiscard]] bool moveOnto(const std::string& target)
    {
        placed_ = ::rename(path_.c_str(), target.c_str()) == 0;
        return placed_;
    }

private:
    std::string path_;
    FileDescriptor fd_;
    bool placed_ = false;
};

enum class Creation { made, refused, failed };

// refused: the folder does not let this user add a file.
Creation createBeside(const std::string& target, std::optional<TemporaryFile>& made)
{
    std::string path = folderOf(target) + "/.tileport-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS ? Creation::refused : Creation::failed;
    made.emplace(std::move(path), FileDescriptor(fd));
    return Creation::made;
}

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
    switch (createBeside(file.path, temporary)) {
    case Creation::refused:
        return overwriteInPlace(file, content);
    case Creation::failed:
        return false;
    case Creation::made:
        break;
    }
    if (!takeIdentity(temporary->fd(), file.status)) {
        temporary.reset();
        return overwriteInPlace(file, content);
    }
    return writeAll(temporary->fd(), content.data(), content.size()) && temporary->close() &&
           temporary->moveOnto(file.path);
}
