#include "cli/standardStreams.hpp"

#ifdef _WIN32

namespace tileport {

// A handle the tool opens is never one of the standard ones, which the system keeps apart
// (GetStdHandle): nothing to reserve.
void reserveStandardDescriptors() {}

} // namespace tileport

#else

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tileport {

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

} // namespace tileport

#endif
