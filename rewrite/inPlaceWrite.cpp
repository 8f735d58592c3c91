#include "rewrite/inPlaceWrite.hpp"

#include "rewrite/fileBuffer.hpp"
#include "rewrite/signals.hpp"
#include "rewrite/stepResult.hpp"
#include "rewrite/temporaryFile.hpp"
#include "rewrite/transfers.hpp"

#include <algorithm>
#include <cerrno>

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;
using platform::Native;

// Where the system cannot tell, writing over the file may need room.
bool overwritingNeedsRoom(Native fd)
{
    bool needsRoom = true;
    return !platform::overwritingNeedsRoom(fd, needsRoom).ok() || needsRoom;
}

// Makes sure that writing size bytes over the file cannot stop for want of room: below the
// file-size limit, every block allocated. Where the file system cannot allocate ahead, each
// block that may be a hole gets its zero byte written again, which allocates it and leaves the
// content as it is; beyond the old end, zeros that the new content then covers.
RewriteResult reserveRoom(Native fd, std::size_t size, const platform::FileStatus& status)
{
    const auto end = static_cast<std::int64_t>(size);
    // Where the limit cannot be read, the writes themselves meet it.
    if (bool within = true; platform::withinSizeLimit(end, within).ok() && !within)
        return failure(Outcome::writeFailed, EFBIG);
    const platform::Answer allocated = platform::allocate(fd, end);
    if (allocated.step != platform::Step::nextWay)
        return resultOf(allocated, Outcome::writeFailed);
    const std::int64_t block = status.blockSize > 0 ? status.blockSize : 4096;
    for (std::int64_t offset = 0; offset < end; offset += block) {
        unsigned char byte = 0;
        const std::int64_t probe = std::min(offset + block, end) - 1;
        if (probe < status.size) {
            std::size_t got = 0;
            const platform::Answer read = platform::readSomeAt(fd, &byte, 1, probe, got);
            if (read.step == platform::Step::nextWay) {
                // Opened only to be written: where the byte lies in a block, that block is there.
                bool hole = false;
                if (const platform::Answer asked = platform::inHole(fd, probe, hole); !asked.ok())
                    return failure(Outcome::writeFailed, asked.error);
                if (!hole)
                    continue;
            } else if (!read.ok()) {
                return failure(Outcome::writeFailed, read.error);
            } else if (got == 1 && byte != 0) {
                continue;
            }
        }
        std::size_t wrote = 0;
        if (const platform::Answer written = platform::writeSomeAt(fd, &byte, 1, probe, wrote);
            !written.ok() || wrote != 1)
            return failure(Outcome::writeFailed, !written.ok() && written.error != 0 ? written.error : EIO);
    }
    return rewriteDone;
}

// Cuts the file to size where it is longer.
RewriteResult cutTo(Native fd, std::int64_t size, std::int64_t longest)
{
    if (size >= longest)
        return rewriteDone;
    return resultOf(platform::truncate(fd, size), Outcome::writeFailed);
}

RewriteResult writeOver(Native fd, std::span<const unsigned char> content, std::int64_t oldSize)
{
    if (const platform::Answer written = writeAllAt(fd, content.data(), content.size(), 0); !written.ok())
        return failure(Outcome::writeFailed, written.error);
    return cutTo(fd, static_cast<std::int64_t>(content.size()), oldSize);
}

// The old bytes back after a write that failed part-way; the blocks the failed write took are
// written out first, which frees on a file system that copies on write what they replaced.
void giveBackOld(Native fd, std::span<const unsigned char> old, std::int64_t written)
{
    (void)platform::flush(fd);
    if (writeOver(fd, old, written).ok())
        (void)cutTo(fd, static_cast<std::int64_t>(old.size()), written);
}

// On a file system that copies on write: the bytes in a new file of the same folder, whose blocks
// then become the file's in one step. nextWay where that cannot be done here; a failure to write
// the new file leaves the file untouched.
StepResult writeByClone(const OpenedFile& file, std::span<const unsigned char> content)
{
    constexpr StepResult notHere = StepResult::nextWay();
    if (!file.folder || !overwritingNeedsRoom(file.fd.get()))
        return notHere;
    std::unique_ptr<TemporaryFile> staged;
    if (!TemporaryFile::create(file.folder, {".tileport-", 0600, 0600, false}, staged).ok() ||
        staged->state() != TemporaryFile::State::unnamed)
        return notHere;
    // The clone writes the new file out itself, and says so should that fail.
    if (const platform::Answer written = writeAll(staged->fd(), content.data(), content.size()); !written.ok())
        return failure(Outcome::writeFailed, written.error);
    if (const platform::Answer cloned = platform::cloneInto(file.fd.get(), staged->fd()); !cloned.ok())
        return resultOrNextWay(cloned, Outcome::writeFailed);
    return cutTo(file.fd.get(), static_cast<std::int64_t>(content.size()), file.status.size);
}

// Without a clone, writing over a file that copies on write needs as much free room as it has
// new bytes: where there is less, nothing is written.
bool roomForCopiesOnWrite(Native fd, std::size_t size)
{
    std::int64_t room = 0;
    return !overwritingNeedsRoom(fd) || !platform::freeRoom(fd, room).ok() ||
           room >= static_cast<std::int64_t>(size);
}

RewriteResult writeThroughHeld(OpenedFile& file, std::span<const unsigned char> content)
{
    const SignalsHeld held;
    const Native fd = file.fd.get();
    // A pipe or a terminal has no offsets: written as a stream.
    platform::Answer written = writeAllAt(fd, content.data(), content.size(), 0);
    if (written.step == platform::Step::nextWay)
        written = writeAll(fd, content.data(), content.size());
    if (!written.ok())
        return failure(Outcome::writeFailed, written.error);
    return resultOf(file.fd.close(), Outcome::writeFailed);
}

// Whether the file holds these bytes and no more: nobody wrote it between the write and now.
bool holdsExactly(Native fd, std::span<const unsigned char> content)
{
    platform::FileStatus now;
    if (!platform::statusOf(fd, now).ok() || now.size != static_cast<std::int64_t>(content.size()))
        return false;
    return startsWith(fd, content);
}

} // namespace

RewriteResult writeInPlace(OpenedFile& file, std::span<const unsigned char> content, const ChangeCheck& check)
{
    if (file.status.kind != platform::Kind::regular)
        return writeThroughHeld(file, content);
    const Native fd = file.fd.get();
    if (const RewriteResult unchanged = check.unchanged(file); !unchanged.ok())
        return unchanged;
    platform::TakenByWriting taken;
    if (const platform::Answer saved = platform::saveTaken(fd, file.status, taken); !saved.ok())
        return failure(Outcome::notWritable, saved.error);
    const std::int64_t oldSize = file.status.size;
    const bool takesAnything = taken.modeCleared || !taken.capability.empty();
    // The old bytes, for giving back should the write or the giving back of what it took fail;
    // a file opened only to be written (a picture) has them given back only where that is a must.
    const FileBuffer old(static_cast<std::size_t>(oldSize));
    if (!old.allocated())
        return failure(Outcome::cannotAllocate, ENOMEM);
    const platform::Answer oldRead = readExactlyAt(fd, old.bytes().data(), old.bytes().size(), 0);
    const bool oldKept = oldRead.ok();
    const bool onlyWritable = oldRead.step == platform::Step::nextWay;
    if (!oldKept && (takesAnything || !onlyWritable))
        return failure(Outcome::readFailed, oldRead.error);
    const std::span<const unsigned char> oldBytes = oldKept ? old.bytes() : std::span<unsigned char>();
    // A signal may not stop the writing half-way; it ends the run once the file is whole.
    const SignalsHeld held;
    RewriteResult result = rewriteDone;
    if (const StepResult cloned = writeByClone(file, content); !cloned.takesNextWay())
        result = withoutNextWay(cloned);
    else if (!roomForCopiesOnWrite(fd, content.size()))
        result = failure(Outcome::writeFailed, ENOSPC);
    else {
        const auto longest = std::max(oldSize, static_cast<std::int64_t>(content.size()));
        result = reserveRoom(fd, content.size(), file.status);
        if (!result.ok()) {
            (void)cutTo(fd, oldSize, longest); // the zeros reserved beyond the old end
        } else if (result = writeOver(fd, content, oldSize); !result.ok() && oldKept) {
            giveBackOld(fd, oldBytes, longest);
        }
    }
    // FUSE and NFS may tell only at a close that the write could not be finished: asked while the
    // file is still open, so that the old bytes can go back where there is room for them.
    if (result.ok()) {
        if (const platform::Answer reported = platform::reportLateWrites(fd); !reported.ok()) {
            if (oldKept)
                giveBackOld(fd, oldBytes, static_cast<std::int64_t>(content.size()));
            result = failure(Outcome::writeFailed, reported.error);
        }
    }
    const platform::Answer givenBack = platform::giveBackTaken(fd, taken);
    if (result.ok() && !givenBack.ok()) {
        giveBackOld(fd, oldBytes, static_cast<std::int64_t>(content.size()));
        (void)platform::giveBackTaken(fd, taken);
        result = failure(Outcome::writeFailed, givenBack.error);
    }
    // Another writer's bytes between the write and the giving back would carry what was given
    // back; a write after this check takes it away itself.
    if (result.ok() && takesAnything && !holdsExactly(fd, content)) {
        platform::withdrawTaken(fd, taken);
        result = failure(Outcome::changed);
    }
    if (const platform::Answer closed = file.fd.close(); !closed.ok() && result.ok())
        result = failure(Outcome::writeFailed, closed.error);
    return result;
}

} // namespace tileport
