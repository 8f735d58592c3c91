#include "convert/rewrite/windows/text.hpp"

#include "convert/rewrite/windows/errors.hpp"

#include <windows.h>

namespace tileport::platform::windows {

namespace {

// Paths this long and longer are given the prefix: CreateDirectory's limit is 12 below MAX_PATH.
constexpr std::size_t longPath = MAX_PATH - 12;

bool prefixed(const std::wstring& path)
{
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\");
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
            setErrnoFromLastError();
            return {};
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
    std::wstring path = finalPathOf(folder);
    if (path.empty())
        return path;
    if (!path.ends_with(L"\\"))
        path += L'\\';
    return path + wideOf(name);
}

} // namespace tileport::platform::windows
