#include "rewrite/windows/text.hpp"

#include "rewrite/windows/errors.hpp"

#include <cerrno>
#include <vector>
#include <windows.h>

namespace tileport::platform::windows {

namespace {

// Paths this long and longer are given the prefix: CreateDirectory's limit is 12 below MAX_PATH.
constexpr std::size_t longPath = MAX_PATH - 12;

bool prefixed(const std::wstring& path)
{
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\");
}

// The path of the open file from its place on its volume, on the drive where that path opens
// this very file (the same volume and file index): the other way to its path. Empty when none.
std::wstring pathOnItsDrive(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION identity {};
    if (::GetFileInformationByHandle(file, &identity) == 0)
        return {};
    // The longest path Windows takes, in UTF-16 units, after the length.
    std::vector<unsigned char> space(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    auto* named = reinterpret_cast<FILE_NAME_INFO*>(space.data());
    if (::GetFileInformationByHandleEx(file, FileNameInfo, named, static_cast<DWORD>(space.size())) == 0)
        return {};
    const std::wstring onVolume(named->FileName, named->FileNameLength / sizeof(wchar_t));
    const DWORD drives = ::GetLogicalDrives();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        if ((drives & (DWORD{1} << (letter - L'A'))) == 0)
            continue;
        const std::wstring candidate = std::wstring(L"\\\\?\\") + letter + L':' + onVolume;
        const HANDLE other = ::CreateFileW(candidate.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                           nullptr);
        if (other == INVALID_HANDLE_VALUE)
            continue;
        BY_HANDLE_FILE_INFORMATION found {};
        const bool same = ::GetFileInformationByHandle(other, &found) != 0 &&
                          found.dwVolumeSerialNumber == identity.dwVolumeSerialNumber &&
                          found.nFileIndexHigh == identity.nFileIndexHigh &&
                          found.nFileIndexLow == identity.nFileIndexLow;
        ::CloseHandle(other);
        if (same)
            return candidate;
    }
    return {};
}

} // namespace

std::wstring wideOf(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string utf8Of(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                          nullptr);
    return narrow;
}

std::wstring pathOf(const std::string& name)
{
    std::wstring wide = wideOf(name);
    if (wide.size() < longPath || prefixed(wide))
        return wide;
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return wide;
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return wide;
    full.resize(written);
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring finalPathOf(Native handle)
{
    const HANDLE file = reinterpret_cast<HANDLE>(handle);
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
        if (length == 0) {
            // Wine answers ERROR_MORE_DATA for a path past MAX_PATH, whatever the buffer.
            const bool tooLong = ::GetLastError() == ERROR_MORE_DATA;
            setErrnoFromLastError();
            std::wstring found = pathOnItsDrive(file);
            if (found.empty() && tooLong)
                errno = ENAMETOOLONG;
            return found;
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

std::wstring pathIn(Native folder, const std::string& name)
{
    // The \\?\ prefix would keep what Win32 drops from a name (its trailing dots and spaces),
    // making a file that other programs cannot open: the name is taken as they take it.
    std::wstring wide = wideOf(name);
    while (!wide.empty() && (wide.back() == L'.' || wide.back() == L' '))
        wide.pop_back();
    if (wide.empty()) {
        errno = EINVAL;
        return {};
    }
    std::wstring path = finalPathOf(folder);
    if (path.empty())
        return path;
    if (!path.ends_with(L"\\"))
        path += L'\\';
    return path + wide;
}

} // namespace tileport::platform::windows
