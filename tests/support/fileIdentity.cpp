#include "tests/support/fileIdentity.hpp"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <stdexcept>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct AclFree {
    void operator()(void* object) const { ::acl_free(object); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

std::runtime_error failure(const std::string& what, const fs::path& path)
{
    return std::runtime_error(what + " " + path.string() + " failed: errno " + std::to_string(errno));
}

std::string accessAclOf(const fs::path& file)
{
    const Acl acl(::acl_get_file(file.c_str(), ACL_TYPE_ACCESS));
    if (!acl)
        throw failure("acl_get_file", file);
    const std::unique_ptr<char, AclFree> text(::acl_to_text(acl.get(), nullptr));
    if (!text)
        throw failure("acl_to_text", file);
    return text.get();
}

std::string attributeOf(const fs::path& file, const std::string& name)
{
    const ssize_t size = ::lgetxattr(file.c_str(), name.c_str(), nullptr, 0);
    if (size < 0)
        throw failure("lgetxattr " + name, file);
    std::string value(static_cast<std::size_t>(size), '\0');
    if (::lgetxattr(file.c_str(), name.c_str(), value.data(), value.size()) != size)
        throw failure("lgetxattr " + name, file);
    return value;
}

std::map<std::string, std::string> attributesOf(const fs::path& file)
{
    const ssize_t size = ::llistxattr(file.c_str(), nullptr, 0);
    if (size < 0)
        throw failure("llistxattr", file);
    std::vector<char> names(static_cast<std::size_t>(size));
    if (::llistxattr(file.c_str(), names.data(), names.size()) != size)
        throw failure("llistxattr", file);
    std::map<std::string, std::string> attributes;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        attributes[name] = attributeOf(file, name);
        at += name.size() + 1;
    }
    return attributes;
}

// Of its own rather than the tool's, so that the tests do not lean on the code they check.
class FlagsDescriptor {
public:
    explicit FlagsDescriptor(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~FlagsDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FlagsDescriptor(const FlagsDescriptor&) = delete;
    FlagsDescriptor& operator=(const FlagsDescriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

int setAcl(const fs::path& path, const std::string& text, acl_type_t type)
{
    const Acl acl(::acl_from_text(text.c_str()));
    if (!acl)
        throw std::runtime_error("not an ACL: " + text);
    return ::acl_set_file(path.c_str(), type, acl.get()) == 0 ? 0 : errno;
}

} // namespace

FileIdentity identityOf(const fs::path& file)
{
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0)
        throw failure("lstat", file);
    const FlagsDescriptor fd(file);
    int flags = 0;
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0)
        throw failure("FS_IOC_GETFLAGS", file);
    return {status.st_uid,         status.st_gid,       status.st_mode,
            accessAclOf(file),     attributesOf(file), static_cast<unsigned>(flags)};
}

int setAccessAcl(const fs::path& path, const std::string& text)
{
    return setAcl(path, text, ACL_TYPE_ACCESS);
}

int setDefaultAcl(const fs::path& folder, const std::string& text)
{
    return setAcl(folder, text, ACL_TYPE_DEFAULT);
}

int setAttribute(const fs::path& path, const std::string& name, const std::string& value)
{
    return ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int addInodeFlags(const fs::path& path, unsigned flags)
{
    const FlagsDescriptor fd(path);
    int current = 0;
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &current) != 0)
        return errno;
    current |= static_cast<int>(flags);
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &current) == 0 ? 0 : errno;
}
