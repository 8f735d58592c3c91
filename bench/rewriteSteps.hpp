#pragma once

#include "rewrite/fileDescriptor.hpp"

#include <cstddef>
#include <string>
#include <sys/stat.h>

namespace tileport {

// The safe steps of a rewrite without any conversion, for the floors that tileport is timed
// against: the file opened, a new file made in its folder, given the old one's owner, group
// and mode after its content, and renamed over it. Failures throw std::runtime_error.

struct OriginalFile {
    FileDescriptor fd;
    struct stat status;
};

OriginalFile openOriginal(const std::string& path);

// A new file beside the original, removed when dropped unless it has taken its place.
class FloorCopy {
public:
    explicit FloorCopy(const std::string& original);
    FloorCopy(const FloorCopy&) = delete;
    FloorCopy& operator=(const FloorCopy&) = delete;
    ~FloorCopy();

    void write(const unsigned char* data, std::size_t size);
    // Gives the new file the original's identity (after the content: a write by a process
    // without CAP_FSETID clears set-user-ID bits), then renames it over the original.
    void placeOver(const struct stat& original);

private:
    std::string original_;
    std::string path_;
    FileDescriptor fd_;
    bool placed_ = false;
};

// Fills as much of the buffer as the file has left; 0 at its end.
std::size_t readSome(int fd, unsigned char* data, std::size_t size);

// Runs rewrite on every path named on the command line, in one process; status 1 at the
// first failure, with the reason on standard error.
int rewriteEach(int argc, char* argv[], void (*rewrite)(const std::string& path));

} // namespace tileport
