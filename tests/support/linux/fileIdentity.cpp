#include "tests/support/linux/fileIdentity.hpp"

#include "tests/support/linux/inodeFlags.hpp"

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace tileport {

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
    int flags = 0;
    if (const int error = readInodeFlags(file, flags); error != 0) {
        errno = error;
        throw failure("FS_IOC_GETFLAGS", file);
    }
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

Way wayTaken(const fs::path& file, ino_t inodeBefore)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        throw std::runtime_error("cannot stat " + file.string());
    return status.st_ino == inodeBefore ? Way::writtenInPlace : Way::replaced;
}

void PrintTo(Way way, std::ostream* out)
{
    *out << (way == Way::replaced ? "a new file (inode replaced)" : "the same file (inode kept)");
}

} // namespace tileport
