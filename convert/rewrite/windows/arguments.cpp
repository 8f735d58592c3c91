#include "convert/rewrite/arguments.hpp"

#include "convert/rewrite/windows/text.hpp"

#include <memory>
#include <windows.h>
#include <shellapi.h>

namespace tileport {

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
        texts_.push_back(platform::windows::utf8Of(wide.get()[i]));
    for (const std::string& text : texts_)
        pointers_.push_back(text.c_str());
}

} // namespace tileport
