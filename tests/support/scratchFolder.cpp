#include "tests/support/scratchFolder.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#else
#include "tests/support/childProcess.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tileport {

namespace fs = std::filesystem;

Bytes wordBytes(std::initializer_list<std::uint16_t> words)
{
    Bytes bytes;
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

void writeFile(const fs::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

Bytes readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

void copyOver(const fs::path& from, const fs::path& to)
{
    fs::remove(to);
    fs::copy_file(from, to);
}

#ifdef _WIN32
namespace {

BY_HANDLE_FILE_INFORMATION informationOf(const fs::path& file)
{
    const HANDLE handle = ::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &information);
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    if (!known)
        throw std::runtime_error("cannot read what the file system knows of " + file.string());
    return information;
}

} // namespace

std::uint64_t fileNumber(const fs::path& file)
{
    const BY_HANDLE_FILE_INFORMATION information = informationOf(file);
    return (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
}

std::uint64_t linkCount(const fs::path& file)
{
    return informationOf(file).nNumberOfLinks;
}

std::string symbolicLinksUnavailable()
{
    return "mingw-w64's C++ library cannot make symbolic links, Windows makes them only in developer mode or "
           "with a privilege, and Wine 8's CreateSymbolicLinkW makes none while it answers that it did";
}
#else
std::uint64_t fileNumber(const fs::path& file)
{
    return statusOf(file).st_ino;
}

std::uint64_t linkCount(const fs::path& file)
{
    return fs::hard_link_count(file);
}

std::string symbolicLinksUnavailable()
{
    return {};
}

struct stat statusOf(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot stat " + path.string());
    return status;
}
#endif

ScratchFolder::ScratchFolder()
{
    // A name no other test takes: create_directory makes it only where nothing has it yet.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path temporary = fs::temp_directory_path();
    do {
        std::string name = "tileport-test-";
        for (int i = 0; i < 8; ++i)
            name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        path_ = temporary / name;
    } while (!fs::create_directory(path_));
    fs::permissions(path_, fs::perms(0777));
}

ScratchFolder::~ScratchFolder()
{
    // A test may have closed a folder to writing; open everything up again to remove it.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms(0777), ignored);
    fs::remove_all(path_, ignored);
}

fs::path ScratchFolder::write(const std::string& name, const Bytes& bytes) const
{
    writeFile(path_ / name, bytes);
    return path_ / name;
}

Bytes ScratchFolder::read(const std::string& name) const
{
    return readFile(path_ / name);
}

std::vector<std::string> ScratchFolder::names() const
{
    return namesIn(path_);
}

#ifndef _WIN32
uid_t unprivilegedUser()
{
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}

gid_t unprivilegedGroup()
{
    return ::geteuid() == 0 ? 65534 : ::getegid();
}

bool asUnprivilegedUser(const std::function<bool()>& action)
{
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        // As root, setgid and setuid set the real, effective and saved IDs alike.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        ::_exit(action() ? 0 : 1);
    }
    const int status = waitForChild(child);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void giveToUnprivilegedUser(const fs::path& path)
{
    if (::geteuid() == 0 && ::lchown(path.c_str(), 65534, 65534) != 0)
        throw std::runtime_error("cannot give " + path.string() + " to nobody");
}

#endif

} // namespace tileport
