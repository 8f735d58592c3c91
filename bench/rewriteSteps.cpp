#include "bench/rewriteSteps.hpp"

#include "rewrite/transfers.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tileport {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

std::string temporaryBeside(const std::string& original)
{
    const std::size_t slash = original.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : original.substr(0, slash == 0 ? 1 : slash);
    return folder + "/.floor-XXXXXX";
}

FileDescriptor makeTemporary(std::string& path)
{
    FileDescriptor fd(::mkostemp(path.data(), O_CLOEXEC));
    if (!fd.isOpen())
        fail("creating a file beside", path);
    return fd;
}

} // namespace

OriginalFile openOriginal(const std::string& path)
{
    OriginalFile file{FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), {}};
    if (!file.fd.isOpen() || ::fstat(file.fd.get(), &file.status) != 0)
        fail("opening", path);
    return file;
}

FloorCopy::FloorCopy(const std::string& original)
    : original_(original), path_(temporaryBeside(original)), fd_(makeTemporary(path_))
{
}

FloorCopy::~FloorCopy()
{
    if (!placed_)
        ::unlink(path_.c_str());
}

void FloorCopy::write(const unsigned char* data, std::size_t size)
{
    if (const platform::Answer written = writeAll(fd_.get(), data, size); !written.ok()) {
        errno = written.error;
        fail("writing", path_);
    }
}

void FloorCopy::placeOver(const struct stat& original)
{
    if (::fchown(fd_.get(), original.st_uid, original.st_gid) != 0 ||
        ::fchmod(fd_.get(), original.st_mode & 07777) != 0)
        fail("giving the identity to", path_);
    if (const platform::Answer closed = fd_.close(); !closed.ok()) {
        errno = closed.error;
        fail("closing", path_);
    }
    if (::rename(path_.c_str(), original_.c_str()) != 0)
        fail("renaming over", original_);
    placed_ = true;
}

std::size_t readSome(int fd, unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("reading", std::to_string(fd));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

int rewriteEach(int argc, char* argv[], void (*rewrite)(const std::string& path))
{
    try {
        for (int i = 1; i < argc; ++i)
            rewrite(argv[i]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}

} // namespace tileport
