#include "rewrite/fileBuffer.hpp"
#include "rewrite/paths.hpp"
#include "rewrite/replacement.hpp"
#include "rewrite/rewrite.hpp"
#include "rewrite/signals.hpp"
#include "rewrite/temporaryFile.hpp"
#include "rewrite/transfers.hpp"

#include <cerrno>
#include <new>

// tileview's whole-file write: a picture or a ROM image given to a name.

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;
using platform::Step;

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

RewriteResult writeNewFile(const std::string& name, std::span<const unsigned char> content, FolderCache& folders)
{
    RewriteResult why;
    const std::shared_ptr<const Folder> folder = folders.open(folderOf(name), false, why);
    if (!folder)
        return why;
    std::unique_ptr<TemporaryFile> made;
    if (const RewriteResult created = TemporaryFile::create(folder, {".tileview-", 0666, 0666, false}, made);
        !created.ok())
        return withoutNextWay(created);
    if (const platform::Answer written = writeAll(made->fd(), content.data(), content.size()); !written.ok())
        return failure(Outcome::writeFailed, written.error);
    if (const RewriteResult placed = made->placeAs(leafOf(name)); placed.outcome != Outcome::nextWay)
        return placed;
    made.reset();
    return writeUnderFreeName(*folder, leafOf(name), content);
}

RewriteResult writeWhole(const std::string& name, std::span<const unsigned char> content, FolderCache& folders)
{
    // A name that cannot be resolved leads to no descriptor; the open says why.
    bool throughDescriptor = false;
    if (!platform::reachedThroughDescriptor(name, throughDescriptor).ok())
        throughDescriptor = false;
    OpenedFile file;
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openToWrite(name, fd); !opened.ok())
        return opened.error == ENOENT ? writeNewFile(name, content, folders) : failure(Outcome::writeFailed, opened.error);
    file.fd = FileDescriptor(fd);
    if (const platform::Answer found = platform::statusOf(fd, file.status); !found.ok())
        return failure(Outcome::writeFailed, found.error);
    if (throughDescriptor || file.status.kind != platform::Kind::regular)
        return writeThrough(file, content);
    // Written in place, the old bytes are read: to find the blocks to reserve, and to give back.
    if (platform::Native both = platform::noHandle; platform::reopenReadWrite(fd, name, both).ok())
        file.fd = FileDescriptor(both);
    findFolder(file, name, folders);
    ChangeCheck check(file.status);
    if (check.needsContent()) {
        // Where times are whole seconds, the old bytes are what shows another program's write.
        const FileBuffer old(static_cast<std::size_t>(file.status.size));
        if (!old.allocated())
            return failure(Outcome::cannotAllocate, ENOMEM);
        // A picture that may only be written cannot be checked so: its times alone say.
        const platform::Answer read = readExactlyAt(file.fd.get(), old.bytes().data(), old.bytes().size(), 0);
        if (read.ok())
            check.keep(old.bytes());
        else if (platform::classify(platform::Call::readBack, read.error).step != platform::Step::nextWay)
            return failure(Outcome::writeFailed, read.error);
    }
    return replaceContent(file, content, ".tileview-", check);
}

} // namespace

RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content, FolderCache& folders)
{
    try {
        return withoutNextWay(writeWhole(name, content, folders));
    } catch (const std::bad_alloc&) {
        return failure(Outcome::cannotAllocate, ENOMEM);
    }
}

RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content)
{
    FolderCache folders;
    return writeWholeFile(name, content, folders);
}

} // namespace tileport
