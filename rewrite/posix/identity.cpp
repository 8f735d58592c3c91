#include "rewrite/platform.hpp"
#include "rewrite/posix/extras.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A file's owner, group and mode, given to a new file and kept through a write in place, as
// every POSIX system keeps them; what else a system keeps is in posix/extras.hpp.

namespace tileport::platform {

namespace {

using posix::fdOf;

// The process's own user and group, which do not change while it runs.
uid_t ownUser()
{
    static const uid_t user = ::geteuid();
    return user;
}

gid_t ownGroup()
{
    static const gid_t group = ::getegid();
    return group;
}

Answer cannotGive()
{
    return {Step::failed, errno != 0 ? errno : EPERM};
}

bool sameOwner(const struct stat& now, const FileStatus& status)
{
    return now.st_uid == status.owner && now.st_gid == status.group;
}

// Everything after the owner; then whether the kernel kept it all (it drops a set-group-ID bit
// for a group the caller is not in).
bool giveAllButOwner(int original, const FileStatus& status, int copy, struct stat& now)
{
    bool listGiven = false;
    if (!posix::giveAttributes(original, status, copy, listGiven))
        return false;
    // The mode after the list, which sets only the permission bits; a new file made with the
    // old one's permission bits may have them already.
    if (!listGiven && ::fstat(copy, &now) == 0 && (now.st_mode & 07777) == status.mode)
        return true;
    return ::fchmod(copy, static_cast<mode_t>(status.mode)) == 0 && ::fstat(copy, &now) == 0;
}

// The set-ID bits a write by a caller without the privilege to keep them clears.
bool clearedByWriting(std::uint32_t mode)
{
    return ownUser() != 0 && ((mode & S_ISUID) != 0 || ((mode & S_ISGID) != 0 && (mode & S_IXGRP) != 0));
}

bool inGroup(gid_t group)
{
    if (ownGroup() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether the caller may set the mode bits again: the owner (and, for a set-group-ID bit, a
// member of the file's group, or the kernel drops the bit).
bool canGiveBackMode(const FileStatus& status)
{
    return ownUser() == status.owner && ((status.mode & S_ISGID) == 0 || inGroup(status.group));
}

} // namespace

Answer giveIdentity(Native original, const FileStatus& status, Native copy)
{
    errno = 0;
    // A new file is the caller's, in the caller's group unless its folder gives its own: the
    // owner is given at once where it surely differs, and later only where the folder's did.
    // The owner comes first, since a change of owner clears set-ID bits and file capabilities.
    bool ownerGiven = false;
    if (status.owner != ownUser() || status.group != ownGroup()) {
        if (::fchown(fdOf(copy), status.owner, status.group) != 0)
            return cannotGive();
        ownerGiven = true;
    }
    struct stat now {};
    if (!giveAllButOwner(fdOf(original), status, fdOf(copy), now))
        return cannotGive();
    if (!ownerGiven && !sameOwner(now, status)) {
        // A late change of owner clears what was given: given again after it.
        if (::fchown(fdOf(copy), status.owner, status.group) != 0 ||
            !giveAllButOwner(fdOf(original), status, fdOf(copy), now))
            return cannotGive();
    }
    if (!sameOwner(now, status) || (now.st_mode & 07777) != status.mode)
        return {Step::failed, EPERM};
    return answered;
}

Answer saveTaken(Native file, const FileStatus& status, TakenByWriting& taken)
{
    taken.mode = status.mode;
    taken.modeCleared = clearedByWriting(taken.mode);
    if (taken.modeCleared && !canGiveBackMode(status))
        return {Step::failed, EPERM};
    if (const Answer read = posix::readCapability(fdOf(file), taken.capability); !read.ok())
        return read;
    // Set again, unchanged, to prove that it can be (privilege to set capabilities).
    if (!taken.capability.empty())
        return posix::setCapability(fdOf(file), taken.capability, true);
    return answered;
}

Answer giveBackTaken(Native file, const TakenByWriting& taken)
{
    if (taken.modeCleared) {
        struct stat now {};
        if (::fchmod(fdOf(file), static_cast<mode_t>(taken.mode)) != 0 || ::fstat(fdOf(file), &now) != 0)
            return {Step::failed, errno};
        if ((now.st_mode & 07777) != taken.mode)
            return {Step::failed, EPERM};
    }
    if (!taken.capability.empty())
        return posix::setCapability(fdOf(file), taken.capability, false);
    return answered;
}

void withdrawTaken(Native file, const TakenByWriting& taken)
{
    if (!taken.capability.empty())
        posix::removeCapability(fdOf(file));
    if (taken.modeCleared) {
        const std::uint32_t cleared = S_ISUID | ((taken.mode & S_IXGRP) != 0 ? S_ISGID : 0);
        (void)::fchmod(fdOf(file), static_cast<mode_t>(taken.mode & ~cleared));
    }
}

} // namespace tileport::platform
