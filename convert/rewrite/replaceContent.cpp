#include "convert/rewrite/replaceContent.hpp"

#include "convert/rewrite/fileIdentity.hpp"
#include "convert/rewrite/fileIo.hpp"
#include "convert/rewrite/temporaryFile.hpp"

#include <cerrno>
#include <optional>

namespace {

constexpr std::string_view temporaryPrefix = ".tileport-";

Replacement overwriteInPlace(OpenedFile& file, std::span<const unsigned char> content)
{
    KeptThroughWriting kept;
    const bool regular = S_ISREG(file.status.st_mode);
    if (regular && !kept.save(file.fd.get(), file.status))
        return Replacement::refused;
    if (regular && !unchangedSinceOpened(file))
        return Replacement::changed;
    if (!writeAllAt(file.fd.get(), content.data(), content.size(), 0) || (regular && !kept.restore(file.fd.get())) ||
        !file.fd.close())
        return Replacement::failed;
    return Replacement::done;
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

} // namespace

Replacement replaceContent(OpenedFile& file, std::span<const unsigned char> content)
{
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
    if (!temporary->close())
        return Replacement::failed;
    if (!unchangedSinceOpened(file))
        return Replacement::changed;
    if (temporary->moveOnto(file.name))
        return Replacement::done;
    if (!renameCannotReplace(errno))
        return Replacement::failed;
    temporary.reset();
    return overwriteInPlace(file, content);
}
