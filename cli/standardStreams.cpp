#include "cli/standardStreams.hpp"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tileport {

#ifdef _WIN32
// Files are opened as handles, never as the C runtime's descriptors, so none can land on
// 0, 1 or 2. What is said goes out byte for byte as on Linux to a pipe or a file; a console
// keeps the text mode, whose line ends are the ones Windows programs print there.
void reserveStandardDescriptors()
{
    for (std::FILE* stream : {stdout, stderr}) {
        const int fd = ::_fileno(stream);
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
        if (handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_CHAR)
            ::_setmode(fd, _O_BINARY);
    }
}
#else
void reserveStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free descriptor, which is this one.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            std::_Exit(1);
    }
}
#endif

} // namespace tileport
