#include "view/outputFile.hpp"

#include "convert/rewrite/fileIo.hpp"
#include "convert/rewrite/folderOf.hpp"
#include "convert/rewrite/temporaryFile.hpp"
#include "view/viewError.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tileport {

namespace {

[[noreturn]] void cannotWrite(const std::string& path, const std::string& reason)
{
    throw ViewError("cannot write " + path + ": " + reason);
}

// The permission bits a newly created file would get.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void writeOutputFile(const std::string& path, std::span<const unsigned char> bytes)
{
    if (path == standardOutputName) {
        if (!writeAll(STDOUT_FILENO, bytes.data(), bytes.size()))
            cannotWrite("standard output", std::strerror(errno));
        return;
    }
    const FileDescriptor folder(::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        cannotWrite(path, std::strerror(errno));
    std::optional<TemporaryFile> temporary;
    if (const int error = TemporaryFile::create(folder.get(), ".tileview-", temporary))
        cannotWrite(path, std::strerror(error));
    if (!writeAll(temporary->fd(), bytes.data(), bytes.size()) ||
        ::fchmod(temporary->fd(), newFileMode()) != 0 || !temporary->close() || !temporary->moveOnto(leafOf(path)))
        cannotWrite(path, std::strerror(errno));
}

} // namespace tileport
