#include "startup/startup.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tileport {

void reserveStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free descriptor, which is this one. It is opened the way the
        // stream is not used, so that reading or writing it still fails as on a closed one.
        if (::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd)
            std::_Exit(1);
    }
}

// A POSIX terminal, file or pipe takes the bytes as they are.
void setUpTextOutput() {}

// A POSIX system gives the bytes as they were typed.
Utf8Arguments::Utf8Arguments(int argc, char* argv[])
    : pointers_(argv, argv + argc)
{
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
