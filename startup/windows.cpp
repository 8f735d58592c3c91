#include "startup/startup.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <windows.h>
#include <shellapi.h>

namespace tileport {

namespace {

std::string utf8Of(const wchar_t* text)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.pop_back(); // the terminating NUL
    return narrow;
}

} // namespace

// Windows keeps a process's standard handles apart from the files it opens.
void reserveStandardDescriptors() {}

void setUpTextOutput()
{
    for (std::FILE* stream : {stdout, stderr}) {
        if (!::_isatty(::_fileno(stream)))
            (void)::_setmode(::_fileno(stream), _O_BINARY);
    }
    // Names are UTF-8 throughout; a console shows them so only in that code page.
    if (::GetConsoleOutputCP() != CP_UTF8)
        (void)::SetConsoleOutputCP(CP_UTF8);
}

Utf8Arguments::Utf8Arguments(int argc, char* argv[])
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> wide(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                               &::LocalFree);
    if (!wide || count != argc) {
        // Split otherwise than the C runtime split it: argv as it is.
        pointers_.assign(argv, argv + argc);
        return;
    }
    for (int i = 0; i < count; ++i)
        texts_.push_back(utf8Of(wide.get()[i]));
    for (const std::string& text : texts_)
        pointers_.push_back(text.c_str());
}

int flushStandardOutput()
{
    // A text larger than the buffer goes past it, and when that write fails only the stream's
    // error mark is left of it: the failure is still told, its reason the errno left since.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return 0;
    return errno != 0 ? errno : EIO;
}

} // namespace tileport
