#include "convert/temporaryFile.hpp"

#include "convert/folderOf.hpp"
#include "convert/interruptCleanup.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int TemporaryFile::create(const std::string& target, std::string_view prefix, std::optional<TemporaryFile>& made)
{
    std::string path = folderOf(target) + "/" + std::string(prefix) + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    made.emplace(std::move(path), FileDescriptor(fd));
    return 0;
}

TemporaryFile::TemporaryFile(std::string path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd))
{
    removeOnInterrupt(path_.c_str());
}

// Removed before the registration ends, so that no moment is left uncovered; a second
// unlink by the handler only finds the name gone.
TemporaryFile::~TemporaryFile()
{
    if (!placed_)
        (void)::unlink(path_.c_str());
    keepOnInterrupt();
}

bool TemporaryFile::moveOnto(const std::string& target)
{
    placed_ = std::rename(path_.c_str(), target.c_str()) == 0;
    return placed_;
}
