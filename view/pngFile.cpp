#include "view/pngFile.hpp"

#include "convert/rewrite/fileIo.hpp"
#include "convert/rewrite/folderOf.hpp"
#include "convert/rewrite/temporaryFile.hpp"
#include "view/viewError.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <png.h>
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

// The whole PNG in memory: libpng is asked for its size first, then to fill it.
std::vector<unsigned char> encodePng(const std::string& path, const Picture& picture)
{
    std::vector<unsigned char> encoded;
    png_alloc_size_t size = 0;
    for (int pass = 0; pass < 2; ++pass) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(picture.width);
        image.height = static_cast<png_uint_32>(picture.height);
        image.format = PNG_FORMAT_RGB;
        const int written = png_image_write_to_memory(&image, pass == 0 ? nullptr : encoded.data(), &size, 0,
                                                      picture.rgb.data(), 0, nullptr);
        const std::string message = image.message;
        png_image_free(&image);
        if (written == 0)
            cannotWrite(path, message.empty() ? std::string("libpng failed") : message);
        encoded.resize(size);
    }
    return encoded;
}

} // namespace

void writePng(const std::string& path, const Picture& picture)
{
    const std::vector<unsigned char> encoded = encodePng(path, picture);
    if (path == standardOutputName) {
        if (!writeAll(STDOUT_FILENO, encoded.data(), encoded.size()))
            cannotWrite("standard output", std::strerror(errno));
        return;
    }
    const FileDescriptor folder(::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        cannotWrite(path, std::strerror(errno));
    std::optional<TemporaryFile> temporary;
    if (const int error = TemporaryFile::create(folder.get(), ".tileview-", temporary))
        cannotWrite(path, std::strerror(error));
    if (!writeAll(temporary->fd(), encoded.data(), encoded.size()) ||
        ::fchmod(temporary->fd(), newFileMode()) != 0 || !temporary->close() || !temporary->moveOnto(leafOf(path)))
        cannotWrite(path, std::strerror(errno));
}

} // namespace tileport
