#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/types.h>

namespace tileport {

// Everything a file carries besides its bytes, read as root through the system calls and libacl.
struct FileIdentity {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;                               // type and every mode bit
    std::string accessAcl;                         // the mode's three entries when there is no extended ACL
    std::map<std::string, std::string> attributes; // every extended attribute, name to exact value
    unsigned inodeFlags = 0;                       // FS_IOC_GETFLAGS
};

FileIdentity identityOf(const std::filesystem::path& file);

// Each returns 0 or the errno of the refusal, so that a case can skip what the file system refuses.
int setAccessAcl(const std::filesystem::path& path, const std::string& text);
int setDefaultAcl(const std::filesystem::path& folder, const std::string& text);
int setAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value);

// Version 2 file capability, as `setcap cap_net_raw+ep` writes it: effective, cap_net_raw permitted.
inline const std::string netRawCapability =
    std::string("\x01\x00\x00\x02\x00\x20\x00\x00", 8) + std::string(12, '\0');

// How a run gave a file its new content: a new file took its name (the inode replaced), or the
// inode was kept (written in place, or not written at all).
enum class Way { replaced, writtenInPlace };
void PrintTo(Way way, std::ostream* out);
[[nodiscard]] Way wayTaken(const std::filesystem::path& file, ino_t inodeBefore);

} // namespace tileport
