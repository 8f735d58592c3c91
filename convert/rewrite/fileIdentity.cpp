#include "convert/rewrite/fileIdentity.hpp"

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

// Flags a file's owner may set and the kernel keeps on a regular file. Append-only and
// immutable are not among them: such a file is never opened for writing.
constexpr int userSettableFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                                  FS_NOATIME_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOMP_FL | FS_NOCOW_FL;

constexpr const char* capabilityAttribute = "security.capability";

// The size of the list of extended attribute names; 0 where the file system has none.
ssize_t attributeListSize(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    return size < 0 && errno == ENOTSUP ? 0 : size;
}

// 0 where the file system keeps no flags.
bool readFlags(int fd, int& flags)
{
    flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return true;
    flags = 0;
    return errno == ENOTTY || errno == ENOTSUP || errno == EINVAL;
}

bool giveFlags(int original, int copy)
{
    int wanted = 0;
    int flags = 0;
    if (!readFlags(original, wanted) || !readFlags(copy, flags))
        return false;
    wanted &= userSettableFlags;
    // A new file may also have taken flags from its folder that the old one did not have.
    if ((flags & userSettableFlags) == wanted)
        return true;
    flags = (flags & ~userSettableFlags) | wanted;
    return ::ioctl(copy, FS_IOC_SETFLAGS, &flags) == 0 && readFlags(copy, flags) &&
           (flags & userSettableFlags) == wanted;
}

// The access control list, or only the mode where the old file has none, in which case any list
// the new file took from its folder's default goes.
bool giveAccessControl(int original, const struct stat& status, int copy)
{
    if (::perm_copy_fd("", original, "", copy, nullptr) != 0)
        return false;
    const int extended = ::acl_extended_fd(copy);
    if (extended <= 0 || ::acl_extended_fd(original) != 0)
        return extended >= 0 || errno == ENOTSUP;
    const std::unique_ptr<void, decltype(&::acl_free)> plain(::acl_from_mode(status.st_mode), &::acl_free);
    return plain && ::acl_set_fd(copy, static_cast<acl_t>(plain.get())) == 0;
}

// The set-ID bits a write by a caller without the privilege to keep them clears.
bool clearedByWriting(mode_t mode)
{
    return (mode & S_ISUID) != 0 || ((mode & S_ISGID) != 0 && (mode & S_IXGRP) != 0);
}

bool inGroup(gid_t group)
{
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether the caller may set the mode bits again after writing: root, or the owner (and, for a
// set-group-ID bit, a member of the file's group, or the kernel drops the bit).
bool canGiveBack(const struct stat& status)
{
    if (::geteuid() == 0)
        return true;
    return ::geteuid() == status.st_uid && ((status.st_mode & S_ISGID) == 0 || inGroup(status.st_gid));
}

} // namespace

bool giveIdentity(int original, const struct stat& status, int copy)
{
    struct stat current {};
    if (::fstat(copy, &current) != 0)
        return false;
    // A change of owner clears set-ID bits and file capabilities: it comes first.
    if ((current.st_uid != status.st_uid || current.st_gid != status.st_gid) &&
        ::fchown(copy, status.st_uid, status.st_gid) != 0)
        return false;
    const ssize_t originalAttributes = attributeListSize(original);
    const ssize_t copyAttributes = attributeListSize(copy);
    if (originalAttributes < 0 || copyAttributes < 0)
        return false;
    // The common case, a file with no attributes and no list, costs no more than this listing.
    if (originalAttributes > 0 && ::attr_copy_fd("", original, "", copy, nullptr, nullptr) != 0)
        return false;
    if ((originalAttributes > 0 || copyAttributes > 0) && !giveAccessControl(original, status, copy))
        return false;
    // After the list, which sets only the permission bits, and after the owner.
    if (::fchmod(copy, status.st_mode & 07777) != 0 || !giveFlags(original, copy))
        return false;
    // The kernel drops what it will not give (a set-group-ID bit for a group we are not in).
    return ::fstat(copy, &current) == 0 && current.st_uid == status.st_uid && current.st_gid == status.st_gid &&
           current.st_mode == status.st_mode;
}

bool refusesRenames(int folder)
{
    // statx, unlike the flags ioctl, answers for a folder opened only to work in.
    struct statx status {};
    return ::statx(folder, "", AT_EMPTY_PATH, 0, &status) == 0 &&
           (status.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

bool KeptThroughWriting::save(int fd, const struct stat& status)
{
    mode_ = status.st_mode & 07777;
    if (clearedByWriting(mode_) && !canGiveBack(status))
        return false;
    capability_.assign(64, 0);
    const ssize_t size = ::fgetxattr(fd, capabilityAttribute, capability_.data(), capability_.size());
    if (size < 0) {
        capability_.clear();
        return errno == ENODATA || errno == ENOTSUP;
    }
    capability_.resize(static_cast<std::size_t>(size));
    // Any write takes a file's capabilities; only a privileged caller can give them back.
    return ::geteuid() == 0;
}

bool KeptThroughWriting::restore(int fd) const
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_mode & 07777) != mode_ &&
        (::fchmod(fd, mode_) != 0 || ::fstat(fd, &now) != 0 || (now.st_mode & 07777) != mode_))
        return false;
    return capability_.empty() ||
           ::fsetxattr(fd, capabilityAttribute, capability_.data(), capability_.size(), 0) == 0;
}

} // namespace tileport
