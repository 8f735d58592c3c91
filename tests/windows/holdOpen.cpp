// Holds a file open for writing, as another program writing it would, until its standard input
// ends; names the file NAME.held once it holds it.

#include <cstdio>
#include <string>
#include <windows.h>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    // Others may read and write it too: only a writer that shares nothing with tileport remains.
    const HANDLE file = ::CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    const std::string marker = std::string(argv[1]) + ".held";
    if (std::FILE* held = std::fopen(marker.c_str(), "w"))
        std::fclose(held);
    while (std::getchar() != EOF) {
    }
    ::CloseHandle(file);
    return 0;
}
