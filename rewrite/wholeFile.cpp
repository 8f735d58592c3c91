#include "rewrite/wholeFile.hpp"

#include "rewrite/fileBuffer.hpp"
#include "rewrite/inPlaceWrite.hpp"
#include "rewrite/paths.hpp"
#include "rewrite/replacement.hpp"
#include "rewrite/signals.hpp"
#include "rewrite/transfers.hpp"

#include <cerrno>

// One output written whole: a picture, a ROM image, one file of a converted group.

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;
using platform::Step;

constexpr StepResult later = StepResult::nextWay();

RewriteResult writeThrough(const OpenedFile& file, std::span<const unsigned char> content)
{
    if (const platform::Answer written = writeAll(file.fd.get(), content.data(), content.size()); !written.ok())
        return failure(Outcome::writeFailed, written.error);
    // As `cat > name`, less the truncation beforehand that would lose the old bytes on a failure.
    if (file.status.kind == platform::Kind::regular)
        return resultOf(platform::truncate(file.fd.get(), static_cast<std::int64_t>(content.size())),
                        Outcome::writeFailed);
    return rewriteDone;
}

// Where a new file can get no name but by replacing (no second names, no rename that spares a
// file: exFAT through FUSE), the name itself is made, only if free, and written with signals
// held; removed again, while still the one made, if the write fails.
RewriteResult writeUnderFreeName(const Folder& folder, const std::string& name, std::span<const unsigned char> content)
{
    const SignalsHeld held;
    platform::Native fd = platform::noHandle;
    if (const platform::Answer made = platform::createNamed(folder.fd.get(), name, 0666, fd); !made.ok())
        return failure(Outcome::writeFailed, made.error);
    FileDescriptor file(fd);
    platform::FileStatus ours;
    const bool known = platform::statusOf(fd, ours).ok();
    platform::Answer written = writeAll(fd, content.data(), content.size());
    if (written.ok())
        written = file.close();
    if (written.ok())
        return rewriteDone;
    platform::FileStatus there;
    if (known && platform::statusIn(folder.fd.get(), name, there).ok() && sameFile(there, ours))
        (void)platform::remove(folder.fd.get(), name);
    return failure(Outcome::writeFailed, written.error);
}

} // namespace

RewriteResult WholeFile::prepareNew(const char* prefix, FolderCache& folders)
{
    way_ = Way::create;
    leaf_ = leafOf(name_);
    RewriteResult why;
    folder_ = folders.open(folderOf(name_), false, why);
    if (!folder_)
        return why;
    // Taken by a link that leads nowhere, the name is refused before any file of a group is
    // placed, not when this one's turn comes.
    if (platform::FileStatus there; platform::statusIn(folder_->fd.get(), leaf_, there).ok())
        return failure(Outcome::writeFailed, EEXIST);
    if (const StepResult created = TemporaryFile::create(folder_, {prefix, 0666, 0666, false}, temporary_);
        !created.ok())
        return withoutNextWay(created);
    if (const platform::Answer known = platform::statusOf(temporary_->fd(), made_); !known.ok())
        return failure(Outcome::writeFailed, known.error);
    return resultOf(writeAll(temporary_->fd(), content_.data(), content_.size()), Outcome::writeFailed);
}

RewriteResult WholeFile::prepare(const char* prefix, FolderCache& folders)
{
    prefix_ = prefix;
    // A name that cannot be resolved leads to no descriptor; the open says why.
    bool throughDescriptor = false;
    if (!platform::reachedThroughDescriptor(name_, throughDescriptor).ok())
        throughDescriptor = false;
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openToWrite(name_, fd); !opened.ok())
        return opened.step == Step::missing ? prepareNew(prefix, folders) : failure(Outcome::writeFailed, opened.error);
    file_.fd = FileDescriptor(fd);
    if (const platform::Answer found = platform::statusOf(fd, file_.status); !found.ok())
        return failure(Outcome::writeFailed, found.error);
    way_ = Way::through;
    if (throughDescriptor || file_.status.kind != platform::Kind::regular)
        return rewriteDone;
    // In a folder opened before, the name must still find that folder's file: its folder may have
    // been swapped for a link to another since (a link of its own in it is followed, as anywhere).
    if (const std::string folder = folderOf(name_); folders.holds(folder)) {
        RewriteResult why;
        platform::FileStatus there;
        const bool found = platform::statusIn(folders.open(folder, false, why)->fd.get(), leafOf(name_), there).ok();
        if (!found || (there.kind != platform::Kind::other && !sameFile(there, file_.status)))
            return failure(Outcome::changed);
    }
    // Written in place, the old bytes are read: to find the blocks to reserve, and to give back.
    if (platform::Native both = platform::noHandle; platform::reopenReadWrite(fd, name_, both).ok())
        file_.fd = FileDescriptor(both);
    findFolder(file_, name_, folders);
    check_.emplace(file_.status);
    if (check_->needsContent()) {
        // Where times are whole seconds, the old bytes are what shows another program's write.
        const FileBuffer old(static_cast<std::size_t>(file_.status.size));
        if (!old.allocated())
            return failure(Outcome::cannotAllocate, ENOMEM);
        // A picture that may only be written cannot be checked so: its times alone say.
        const platform::Answer read = readExactlyAt(file_.fd.get(), old.bytes().data(), old.bytes().size(), 0);
        if (read.ok())
            check_->keep(old.bytes());
        else if (read.step != Step::nextWay)
            return failure(Outcome::writeFailed, read.error);
    }
    way_ = Way::inPlace;
    const StepResult staged = stageReplacement(file_, content_, prefix, temporary_);
    if (staged.ok())
        way_ = Way::replace;
    return staged.takesNextWay() ? rewriteDone : withoutNextWay(staged);
}

// The swap, which leaves the old file under the temporary's name; where there is none, a second
// name for the old file and a rename over it.
StepResult WholeFile::replaceKeepingOld()
{
    if (const RewriteResult unchanged = check_->unchanged(file_); !unchanged.ok())
        return unchanged;
    const ChangeCheck& check = *check_;
    const StepResult swapped = temporary_->swapKeeping(
        file_.name, [&check](const platform::FileStatus& displaced, platform::Native folder, const std::string& name) {
            return check.isFileRead(displaced, folder, name);
        });
    if (swapped.ok())
        placed_ = Placed::swapped;
    if (!swapped.takesNextWay())
        return swapped;
    // No rename can do better where the swap was refused as closed here: written in place.
    if (swapped.closedHere()) {
        temporary_.reset();
        way_ = Way::inPlace;
        return later;
    }
    if (!stillNamed(file_))
        return failure(Outcome::changed);
    const StepResult linked = linkUnderFreeName(*file_.folder, prefix_, file_.name, oldKept_);
    if (!linked.ok())
        return linked.takesNextWay() ? later : linked;
    // The second name must be the file read: the name may have been given another meanwhile.
    platform::FileStatus kept;
    if (!platform::statusIn(file_.folder->fd.get(), oldKept_, kept).ok() || !sameFile(kept, file_.status)) {
        (void)platform::remove(file_.folder->fd.get(), oldKept_);
        oldKept_.clear();
        return failure(Outcome::changed);
    }
    const StepResult moved = renameOnto(file_, *temporary_);
    if (moved.ok()) {
        placed_ = Placed::renamedKeepingOld;
        return moved;
    }
    (void)platform::remove(file_.folder->fd.get(), oldKept_);
    oldKept_.clear();
    if (!moved.takesNextWay())
        return moved;
    temporary_.reset();
    way_ = Way::inPlace;
    return later;
}

StepResult WholeFile::placeRestorably()
{
    if (way_ == Way::replace)
        return replaceKeepingOld();
    if (way_ != Way::create)
        return later;
    const StepResult placed = temporary_->placeAs(leaf_);
    if (placed.ok())
        placed_ = Placed::created;
    if (!placed.takesNextWay())
        return placed;
    temporary_.reset();
    way_ = Way::freeName;
    return later;
}

RewriteResult WholeFile::placeLast()
{
    switch (way_) {
    case Way::replace: {
        // No second name for the old file: renamed over, after the checks a swap makes.
        if (const RewriteResult unchanged = check_->unchanged(file_); !unchanged.ok())
            return unchanged;
        if (!stillNamed(file_))
            return failure(Outcome::changed);
        if (const StepResult moved = renameOnto(file_, *temporary_); !moved.takesNextWay())
            return withoutNextWay(moved);
        // A mount point, a folder that takes no renames after all, a filter: written in place.
        temporary_.reset();
        return writeInPlace(file_, content_, *check_);
    }
    case Way::freeName: return writeUnderFreeName(*folder_, leaf_, content_);
    case Way::inPlace: return writeInPlace(file_, content_, *check_);
    case Way::through: return writeThrough(file_, content_);
    case Way::create: break;
    }
    return failure(Outcome::writeFailed, EINVAL);
}

RewriteResult WholeFile::putBack()
{
    const Placed placed = placed_;
    placed_ = Placed::no;
    switch (placed) {
    case Placed::swapped: return temporary_->undoSwap();
    case Placed::renamedKeepingOld: {
        const platform::Answer renamed = platform::renameOver(file_.folder->fd.get(), oldKept_, file_.name);
        if (renamed.ok())
            oldKept_.clear();
        return resultOf(renamed, Outcome::writeFailed);
    }
    case Placed::created: {
        // Only while the name still holds the file made: another's file there stays.
        platform::FileStatus there;
        if (platform::statusIn(folder_->fd.get(), leaf_, there).ok() && sameFile(there, made_))
            return resultOf(platform::remove(folder_->fd.get(), leaf_), Outcome::writeFailed);
        return rewriteDone;
    }
    case Placed::no: break;
    }
    return rewriteDone;
}

void WholeFile::keep()
{
    if (placed_ == Placed::swapped)
        temporary_->keepSwap();
    if (placed_ == Placed::renamedKeepingOld)
        (void)platform::remove(file_.folder->fd.get(), oldKept_);
    placed_ = Placed::no;
}

std::string WholeFile::keptAs() const
{
    if (!oldKept_.empty())
        return file_.folder->path + "/" + oldKept_;
    if (temporary_ && temporary_->state() == TemporaryFile::State::stranded)
        return file_.folder->path + "/" + temporary_->ownName();
    return {};
}

} // namespace tileport
