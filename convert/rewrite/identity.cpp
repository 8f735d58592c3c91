#include "convert/rewrite/identity.hpp"

#include <acl/libacl.h>
#include <algorithm>
#include <attr/libattr.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tileport {

namespace {

// The inode flags a file's owner (or root) may set on a regular file and the kernel keeps.
// Append-only and immutable are not among them: such a file is never opened for writing.
constexpr int settableFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                              FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOMP_FL | FS_NOCOW_FL | FS_PROJINHERIT_FL |
                              FS_DAX_FL;

constexpr const char* capabilityAttribute = "security.capability";

RewriteResult cannotGive()
{
    return failure(RewriteResult::Outcome::notWritable, errno);
}

// The size of the list of extended attribute names; 0 where the file system keeps none.
ssize_t attributeListSize(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    return size < 0 && notSupportedHere(errno) ? 0 : size;
}

// 0 where the file system keeps no flags.
bool readFlags(int fd, int& flags)
{
    flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return true;
    flags = 0;
    return errno == ENOTTY || notSupportedHere(errno);
}

bool giveFlags(int original, int copy)
{
    int wanted = 0;
    int flags = 0;
    if (!readFlags(original, wanted) || !readFlags(copy, flags))
        return false;
    wanted &= settableFlags;
    // A new file may also have taken flags from its folder that the old one did not have.
    if ((flags & settableFlags) == wanted)
        return true;
    flags = (flags & ~settableFlags) | wanted;
    return ::ioctl(copy, FS_IOC_SETFLAGS, &flags) == 0 && readFlags(copy, flags) &&
           (flags & settableFlags) == wanted;
}

// The access control list, or only the mode where the old file has none, in which case any list
// the new file took from its folder's default goes.
bool giveAccessControl(int original, const struct stat& status, int copy)
{
    if (::perm_copy_fd("", original, "", copy, nullptr) != 0)
        return false;
    const int extended = ::acl_extended_fd(copy);
    if (extended <= 0 || ::acl_extended_fd(original) != 0)
        return extended >= 0 || notSupportedHere(errno);
    const std::unique_ptr<void, decltype(&::acl_free)> plain(::acl_from_mode(status.st_mode), &::acl_free);
    return plain && ::acl_set_fd(copy, static_cast<acl_t>(plain.get())) == 0;
}

// Everything after the owner; then whether the kernel kept it all (it drops a set-group-ID bit
// for a group the caller is not in).
bool giveAllButOwner(int original, const struct stat& status, int copy, struct stat& now)
{
    const ssize_t originalAttributes = attributeListSize(original);
    const ssize_t copyAttributes = attributeListSize(copy);
    if (originalAttributes < 0 || copyAttributes < 0)
        return false;
    // The common case, a file with no attributes and no list, costs no more than the listings.
    if (originalAttributes > 0 && ::attr_copy_fd("", original, "", copy, nullptr, nullptr) != 0)
        return false;
    const bool listGiven = originalAttributes > 0 || copyAttributes > 0;
    if (listGiven && !giveAccessControl(original, status, copy))
        return false;
    if (!giveFlags(original, copy))
        return false;
    // The mode after the list, which sets only the permission bits; a new file made with the
    // old one's permission bits may have them already.
    if (!listGiven && ::fstat(copy, &now) == 0 && now.st_mode == status.st_mode)
        return true;
    return ::fchmod(copy, status.st_mode & 07777) == 0 && ::fstat(copy, &now) == 0;
}

bool sameOwner(const struct stat& a, const struct stat& b)
{
    return a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

// The set-ID bits a write by a caller without the privilege to keep them clears.
bool clearedByWriting(mode_t mode)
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
bool canGiveBackMode(const struct stat& status)
{
    return ownUser() == status.st_uid && ((status.st_mode & S_ISGID) == 0 || inGroup(status.st_gid));
}

} // namespace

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

RewriteResult giveIdentity(int original, const struct stat& status, int copy)
{
    // A new file is the caller's, in the caller's group unless its folder gives its own: the
    // owner is given at once where it surely differs, and later only where the folder's did.
    bool ownerGiven = false;
    if (status.st_uid != ownUser() || status.st_gid != ownGroup()) {
        if (::fchown(copy, status.st_uid, status.st_gid) != 0)
            return cannotGive();
        ownerGiven = true;
    }
    struct stat now {};
    if (!giveAllButOwner(original, status, copy, now))
        return cannotGive();
    if (!ownerGiven && !sameOwner(now, status)) {
        if (::fchown(copy, status.st_uid, status.st_gid) != 0 || !giveAllButOwner(original, status, copy, now))
            return cannotGive();
    }
    if (!sameOwner(now, status) || now.st_mode != status.st_mode)
        return failure(RewriteResult::Outcome::notWritable, EPERM);
    return rewriteDone;
}

RewriteResult KeptThroughWriting::save(int fd, const struct stat& status)
{
    mode_ = status.st_mode & 07777;
    modeCleared_ = clearedByWriting(mode_);
    if (modeCleared_ && !canGiveBackMode(status))
        return failure(RewriteResult::Outcome::notWritable, EPERM);
    capability_.assign(64, 0);
    ssize_t size = ::fgetxattr(fd, capabilityAttribute, capability_.data(), capability_.size());
    if (size < 0 && errno == ERANGE) {
        size = ::fgetxattr(fd, capabilityAttribute, nullptr, 0);
        capability_.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
        size = size > 0 ? ::fgetxattr(fd, capabilityAttribute, capability_.data(), capability_.size()) : -1;
    }
    if (size < 0) {
        capability_.clear();
        return errno == ENODATA || notSupportedHere(errno) ? rewriteDone : cannotGive();
    }
    capability_.resize(static_cast<std::size_t>(size));
    // Set again, unchanged, to prove that it can be (privilege to set capabilities).
    if (::fsetxattr(fd, capabilityAttribute, capability_.data(), capability_.size(), XATTR_REPLACE) != 0)
        return cannotGive();
    return rewriteDone;
}

RewriteResult KeptThroughWriting::restore(int fd) const
{
    if (modeCleared_) {
        struct stat now {};
        if (::fchmod(fd, mode_) != 0 || ::fstat(fd, &now) != 0)
            return systemFailure(RewriteResult::Outcome::writeFailed);
        if ((now.st_mode & 07777) != mode_)
            return failure(RewriteResult::Outcome::writeFailed, EPERM);
    }
    if (!capability_.empty() &&
        ::fsetxattr(fd, capabilityAttribute, capability_.data(), capability_.size(), 0) != 0)
        return systemFailure(RewriteResult::Outcome::writeFailed);
    return rewriteDone;
}

void KeptThroughWriting::withdraw(int fd) const
{
    if (!capability_.empty())
        (void)::fremovexattr(fd, capabilityAttribute);
    if (modeCleared_) {
        const mode_t cleared = S_ISUID | ((mode_ & S_IXGRP) != 0 ? S_ISGID : 0);
        (void)::fchmod(fd, mode_ & ~cleared);
    }
}

} // namespace tileport
