#include "rewrite/changeCheck.hpp"

#include "rewrite/transfers.hpp"

#include <algorithm>
#include <chrono>

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;

// FAT keeps modification times to two seconds; a margin on top.
constexpr std::int64_t coarseGrain = 3;

bool wholeSeconds(const platform::FileStatus& status)
{
    return status.modified.nanoseconds == 0 && status.changed.nanoseconds == 0;
}

bool writtenLately(const platform::FileStatus& status)
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return now < std::max(status.modified.seconds, status.changed.seconds) + coarseGrain;
}

bool unwritten(const platform::FileStatus& now, const platform::FileStatus& then)
{
    return sameFile(now, then) && now.size == then.size && now.modified == then.modified;
}

} // namespace

ChangeCheck::ChangeCheck(const platform::FileStatus& opened)
    : opened_(opened),
      needsContent_(opened.kind == platform::Kind::regular && wholeSeconds(opened) && writtenLately(opened))
{
}

void ChangeCheck::keep(std::span<const unsigned char> read)
{
    if (needsContent_)
        content_.insert(content_.end(), read.begin(), read.end());
}

RewriteResult ChangeCheck::unchanged(const OpenedFile& file) const
{
    platform::FileStatus now;
    if (const platform::Answer found = platform::statusOf(file.fd.get(), now); !found.ok())
        return failure(Outcome::writeFailed, found.error);
    if (!unwritten(now, opened_) || now.changed != opened_.changed || now.mode != opened_.mode ||
        now.owner != opened_.owner || now.group != opened_.group)
        return failure(Outcome::changed);
    if (needsContent_ && !startsWith(file.fd.get(), content_))
        return failure(Outcome::changed);
    return rewriteDone;
}

bool ChangeCheck::isFileRead(const platform::FileStatus& now, platform::Native folder, const std::string& name) const
{
    if (!unwritten(now, opened_) || now.mode != opened_.mode || now.owner != opened_.owner ||
        now.group != opened_.group || now.links != opened_.links)
        return false;
    if (!needsContent_)
        return true;
    platform::Native fd = platform::noHandle;
    if (!platform::openIn(folder, name, fd).ok())
        return false;
    const FileDescriptor displaced(fd);
    platform::FileStatus opened;
    return platform::statusOf(fd, opened).ok() && sameFile(opened, now) && startsWith(fd, content_);
}

} // namespace tileport
