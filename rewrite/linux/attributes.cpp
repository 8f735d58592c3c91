#include "rewrite/posix/extras.hpp"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <linux/fs.h>
#include <memory>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>

// What Linux keeps of a file beyond its owner and mode: the access control list and extended
// attributes, copied as the standard tools copy them (libattr's list in /etc/xattr.conf leaves
// out what is computed for one file's content, such as security.evm), the inode flags that
// lsattr shows and a file's owner or root may set, and the project of project quotas.

namespace tileport::platform::posix {

namespace {

// The inode flags a file's owner (or root) may set on a regular file and the kernel keeps.
// Append-only and immutable are not among them: such a file is never opened for writing.
constexpr unsigned settableFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                                   FS_NOATIME_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOMP_FL |
                                   FS_NOCOW_FL | FS_PROJINHERIT_FL | FS_DAX_FL;

constexpr const char* capabilityAttribute = "security.capability";

bool keepsNone(int error)
{
    return classify(Call::attributes, error).step == Step::nextWay;
}

// The size of the list of extended attribute names; 0 where the file system keeps none.
ssize_t attributeListSize(int fd)
{
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    return size < 0 && keepsNone(errno) ? 0 : size;
}

// 0 where the file system keeps no flags.
bool readFlags(int fd, unsigned& flags)
{
    int found = 0;
    flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &found) == 0) {
        flags = static_cast<unsigned>(found);
        return true;
    }
    return keepsNone(errno);
}

bool giveFlags(int original, int copy)
{
    unsigned wanted = 0;
    unsigned flags = 0;
    if (!readFlags(original, wanted) || !readFlags(copy, flags))
        return false;
    wanted &= settableFlags;
    // A new file may also have taken flags from its folder that the old one did not have.
    if ((flags & settableFlags) == wanted)
        return true;
    int given = static_cast<int>((flags & ~settableFlags) | wanted);
    return ::ioctl(copy, FS_IOC_SETFLAGS, &given) == 0 && readFlags(copy, flags) && (flags & settableFlags) == wanted;
}

// The project of project quotas (xfs, ext4), which a new file takes from its folder.
bool giveProject(int original, int copy)
{
    fsxattr wanted {};
    if (::ioctl(original, FS_IOC_FSGETXATTR, &wanted) != 0)
        return keepsNone(errno);
    fsxattr now {};
    if (::ioctl(copy, FS_IOC_FSGETXATTR, &now) != 0)
        return false;
    if (now.fsx_projid == wanted.fsx_projid)
        return true;
    now.fsx_projid = wanted.fsx_projid;
    return ::ioctl(copy, FS_IOC_FSSETXATTR, &now) == 0;
}

// The access control list, or only the mode where the old file has none, in which case any list
// the new file took from its folder's default goes.
bool giveAccessControl(int original, const FileStatus& status, int copy)
{
    if (::perm_copy_fd("", original, "", copy, nullptr) != 0)
        return false;
    const int extended = ::acl_extended_fd(copy);
    if (extended <= 0 || ::acl_extended_fd(original) != 0)
        return extended >= 0 || keepsNone(errno);
    const std::unique_ptr<void, decltype(&::acl_free)> plain(::acl_from_mode(static_cast<mode_t>(status.mode)),
                                                            &::acl_free);
    return plain && ::acl_set_fd(copy, static_cast<acl_t>(plain.get())) == 0;
}

} // namespace

bool giveAttributes(int original, const FileStatus& status, int copy, bool& listGiven)
{
    const ssize_t originalAttributes = attributeListSize(original);
    const ssize_t copyAttributes = attributeListSize(copy);
    if (originalAttributes < 0 || copyAttributes < 0)
        return false;
    // The common case, a file with no attributes and no list, costs no more than the listings.
    if (originalAttributes > 0 && ::attr_copy_fd("", original, "", copy, nullptr, nullptr) != 0)
        return false;
    listGiven = originalAttributes > 0 || copyAttributes > 0;
    if (listGiven && !giveAccessControl(original, status, copy))
        return false;
    return giveFlags(original, copy) && giveProject(original, copy);
}

Answer readCapability(int fd, std::vector<unsigned char>& capability)
{
    capability.assign(64, 0);
    ssize_t size = ::fgetxattr(fd, capabilityAttribute, capability.data(), capability.size());
    if (size < 0 && errno == ERANGE) {
        size = ::fgetxattr(fd, capabilityAttribute, nullptr, 0);
        capability.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
        size = size > 0 ? ::fgetxattr(fd, capabilityAttribute, capability.data(), capability.size()) : -1;
    }
    if (size < 0) {
        const int error = errno;
        capability.clear();
        return keepsNone(error) ? answered : Answer{Step::failed, error};
    }
    capability.resize(static_cast<std::size_t>(size));
    return answered;
}

Answer setCapability(int fd, const std::vector<unsigned char>& capability, bool replaceOnly)
{
    if (::fsetxattr(fd, capabilityAttribute, capability.data(), capability.size(), replaceOnly ? XATTR_REPLACE : 0) !=
        0)
        return {Step::failed, errno};
    return answered;
}

void removeCapability(int fd)
{
    (void)::fremovexattr(fd, capabilityAttribute);
}

} // namespace tileport::platform::posix
