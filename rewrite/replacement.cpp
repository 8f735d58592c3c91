#include "rewrite/replacement.hpp"

#include "rewrite/inPlaceWrite.hpp"
#include "rewrite/temporaryFile.hpp"
#include "rewrite/transfers.hpp"

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;

bool canTakeNewFile(const OpenedFile& file)
{
    return file.status.kind == platform::Kind::regular && file.status.links == 1 && file.folder &&
           !file.nameHasTwin && !refusesRenames(*file.folder);
}

// Up to this size the new file has a name from the start: written in well under a millisecond,
// it lives too short a time for signals held all along to be felt.
constexpr std::size_t smallFile = std::size_t{1} << 20;

} // namespace

bool stillNamed(const OpenedFile& file)
{
    platform::FileStatus there;
    return platform::statusIn(file.folder->fd.get(), file.givenName, there).ok() && sameFile(there, file.status);
}

StepResult renameOnto(OpenedFile& file, TemporaryFile& temporary)
{
    // Where the folder ignores case and the name given is spelled otherwise than the folder keeps
    // it, a rename under the kept spelling over a file still open ends exFAT's FUSE daemon (and a
    // second rename that only respells loses the file on fusefat): the file is closed first.
    // Writing in place is then no way left, should the rename be refused.
    if (file.givenName != file.name) {
        (void)file.fd.close();
        return withoutNextWay(temporary.moveOnto(file.name));
    }
    return temporary.moveOnto(file.name);
}

StepResult stageReplacement(const OpenedFile& file, std::span<const unsigned char> content, const char* prefix,
                            std::unique_ptr<TemporaryFile>& made)
{
    constexpr StepResult inPlace = StepResult::nextWay();
    if (!canTakeNewFile(file))
        return inPlace;
    // Made with the old permission bits, which it keeps when nothing else changes them. Nobody
    // can open a file that has no name; one with a name is the caller's alone until it has the
    // old one's identity: others' bits could let in whom the old file's list keeps out, and a
    // folder's group or default list reaches it before that is given.
    const std::uint32_t bits = file.status.mode & 0777;
    if (const StepResult created =
            TemporaryFile::create(file.folder, {prefix, bits, bits & 0600, content.size() <= smallFile}, made);
        !created.ok())
        return created.takesNextWay() ? inPlace : created;
    if (const platform::Answer written = writeAll(made->fd(), content.data(), content.size()); !written.ok())
        return failure(Outcome::writeFailed, written.error);
    if (!platform::giveIdentity(file.fd.get(), file.status, made->fd()).ok()) {
        made.reset();
        return inPlace;
    }
    // A rename over a file makes ext4 start writing the new one out at once, its guard against a
    // power cut leaving a file of zeros; a swap does not, so that is started here.
    platform::startWriteback(made->fd());
    return made->settle();
}

RewriteResult replaceContent(OpenedFile& file, std::span<const unsigned char> content, const char* prefix,
                             const ChangeCheck& check)
{
    std::unique_ptr<TemporaryFile> made;
    if (const StepResult staged = stageReplacement(file, content, prefix, made); !staged.ok())
        return staged.takesNextWay() ? writeInPlace(file, content, check) : withoutNextWay(staged);
    TemporaryFile& temporary = *made;
    // From here signals are held until the temporary has taken the name or is gone.
    if (const RewriteResult unchanged = check.unchanged(file); !unchanged.ok())
        return unchanged;
    const StepResult swapped = temporary.swapOnto(
        file.name, [&check](const platform::FileStatus& displaced, platform::Native folder, const std::string& name) {
            return check.isFileRead(displaced, folder, name);
        });
    if (!swapped.takesNextWay())
        return withoutNextWay(swapped);
    // No rename can do better where the swap was refused as closed here: written in place.
    if (swapped.closedHere()) {
        made.reset();
        return writeInPlace(file, content, check);
    }
    if (!stillNamed(file))
        return failure(Outcome::changed);
    if (const StepResult moved = renameOnto(file, temporary); !moved.takesNextWay())
        return withoutNextWay(moved);
    // A mount point, a folder that takes no renames after all, a filter: written in place.
    made.reset();
    return writeInPlace(file, content, check);
}

} // namespace tileport
