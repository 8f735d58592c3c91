#include "convert/rewrite/replaceContent.hpp"

#include "convert/rewrite/fileIdentity.hpp"
#include "convert/rewrite/fileIo.hpp"
#include "convert/rewrite/signalCleanup.hpp"
#include "convert/rewrite/temporaryFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>

namespace tileport {

namespace {

constexpr std::string_view temporaryPrefix = ".tileport-";

// A write that would stop part-way leaves a file half old and half new, so what can be known
// before the first byte is: the file-size limit, and room for every block (a file with holes).
bool roomToOverwrite(int fd, std::size_t size)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        return false;
    const int error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0 ? 0 : errno;
    return error == 0 || error == EOPNOTSUPP || error == ENOSYS || error == ENODEV;
}

Replacement overwriteInPlace(OpenedFile& file, std::span<const unsigned char> content)
{
    KeptThroughWriting kept;
    const bool regular = S_ISREG(file.status.st_mode);
    if (regular && !kept.save(file.fd.get(), file.status))
        return Replacement::refused;
    if (regular && !unchangedSinceOpened(file))
        return Replacement::changed;
    if (regular && !roomToOverwrite(file.fd.get(), content.size()))
        return Replacement::failed;
    {
        // A signal may not stop the writing half-way; it ends the run once the file is whole.
        const SignalsHeld held;
        if (!writeAllAt(file.fd.get(), content.data(), content.size(), 0) || (regular && !kept.restore(file.fd.get())))
            return Replacement::failed;
    }
    return file.fd.close() ? Replacement::done : Replacement::failed;
}

bool canTakeNewFile(const OpenedFile& file)
{
    return S_ISREG(file.status.st_mode) && file.status.st_nlink == 1 && file.folder.isOpen() &&
           !refusesRenames(file.folder.get());
}

bool foldersRefuseNewFiles(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// A file that is a mount point, or a folder that takes no renames after all.
bool renameCannotReplace(int error)
{
    return error == EBUSY || error == EXDEV || error == EPERM;
}

// A rename over a file makes ext4 start writing the new one out at once, its guard against a
// power cut leaving a file of zeros; a swap does not, so that is started here.
void startWriteback(int fd)
{
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// The new file takes the name in one step that also hands back what it displaced, so that a
// writer who replaced or wrote the file at the last moment is seen, and their file put back.
Replacement placeNewFile(OpenedFile& file, std::optional<TemporaryFile>& temporary,
                         std::span<const unsigned char> content)
{
    const auto isFileRead = [&file](const struct stat& displaced) {
        return sameFile(displaced, file.status) && unwrittenSinceOpened(file);
    };
    switch (temporary->swapOnto(file.name, isFileRead)) {
    case TemporaryFile::Swap::placed:
        return Replacement::done;
    case TemporaryFile::Swap::keptOut:
        return Replacement::changed;
    case TemporaryFile::Swap::stranded:
        return Replacement::failed;
    case TemporaryFile::Swap::failed:
        break;
    }
    if (errno == EINVAL && temporary->moveOnto(file.name))
        return Replacement::done;
    if (!renameCannotReplace(errno))
        return Replacement::failed;
    temporary.reset();
    return overwriteInPlace(file, content);
}

} // namespace

Replacement replaceContent(OpenedFile& file, std::span<const unsigned char> content)
{
    if (file.folderLacksResources)
        return Replacement::failed;
    if (!canTakeNewFile(file))
        return overwriteInPlace(file, content);
    std::optional<TemporaryFile> temporary;
    const int error = TemporaryFile::create(file.folder.get(), temporaryPrefix, temporary);
    if (foldersRefuseNewFiles(error))
        return overwriteInPlace(file, content);
    if (error != 0)
        return Replacement::failed;
    if (!writeAll(temporary->fd(), content.data(), content.size()))
        return Replacement::failed;
    if (!giveIdentity(file.fd.get(), file.status, temporary->fd())) {
        temporary.reset();
        return overwriteInPlace(file, content);
    }
    startWriteback(temporary->fd());
    if (!temporary->close())
        return Replacement::failed;
    if (!unchangedSinceOpened(file))
        return Replacement::changed;
    return placeNewFile(file, temporary, content);
}

} // namespace tileport
