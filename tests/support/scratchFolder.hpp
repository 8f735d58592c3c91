#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tileport {

using Bytes = std::vector<std::uint8_t>;

// Little-endian bytes of the words, as they stand in map and palette files.
Bytes wordBytes(std::initializer_list<std::uint16_t> words);

void writeFile(const std::filesystem::path& file, const Bytes& bytes);
[[nodiscard]] Bytes readFile(const std::filesystem::path& file);
// The names in the folder itself, sorted.
[[nodiscard]] std::vector<std::string> namesIn(const std::filesystem::path& folder);
// The number the file system knows the file by, the same under each of its names: the inode
// number, or on Windows the file index.
[[nodiscard]] std::uint64_t fileNumber(const std::filesystem::path& file);
// How many names the file has (std::filesystem::hard_link_count says 1 on Windows).
[[nodiscard]] std::uint64_t linkCount(const std::filesystem::path& file);
// Copies over a file that exists (copy_file's overwrite_existing fails on Windows in
// mingw-w64's C++ library).
void copyOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Why this test program cannot make symbolic links, or empty where it can: on Windows they take
// a privilege, and mingw-w64's C++ library has no create_symlink.
[[nodiscard]] std::string symbolicLinksUnavailable();

// A fresh temporary folder for one test, removed with everything in it afterwards.
// Other users may enter it, so a tool run as nobody can reach the files.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const Bytes& bytes) const;
    [[nodiscard]] Bytes read(const std::string& name) const;
    // The names in the folder itself, sorted.
    [[nodiscard]] std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

#ifndef _WIN32
// What lstat says of the path itself.
[[nodiscard]] struct stat statusOf(const std::filesystem::path& path);

// The user unprivileged runs take (nobody as root, otherwise this user), and that user's group.
[[nodiscard]] uid_t unprivilegedUser();
[[nodiscard]] gid_t unprivilegedGroup();

// As root, gives the file or folder to nobody, the user unprivileged runs take.
void giveToUnprivilegedUser(const std::filesystem::path& path);

// Runs the action in a child process as the user nobody (as root; otherwise as this user),
// as another user of the machine would act; true if it succeeded.
bool asUnprivilegedUser(const std::function<bool()>& action);
#endif

} // namespace tileport
