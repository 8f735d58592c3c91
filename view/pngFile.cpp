#include "view/pngFile.hpp"

#include "convert/folderOf.hpp"
#include "view/viewError.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

class TemporaryPng {
public:
    explicit TemporaryPng(const std::string& target) : path_(folderOf(target) + "/.tileview-XXXXXX")
    {
        const int fd = ::mkstemp(path_.data());
        if (fd < 0)
            cannotWrite(target, std::strerror(errno));
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            const int error = errno;
            ::close(fd);
            ::unlink(path_.c_str());
            cannotWrite(target, std::strerror(error));
        }
    }
    TemporaryPng(const TemporaryPng&) = delete;
    TemporaryPng& operator=(const TemporaryPng&) = delete;
    ~TemporaryPng()
    {
        if (file_ != nullptr)
            std::fclose(file_);
        if (!placed_)
            ::unlink(path_.c_str());
    }

    [[nodiscard]] std::FILE* file() const { return file_; }

    void place(const std::string& target)
    {
        const bool flushed = std::fflush(file_) == 0 && ::fchmod(::fileno(file_), newFileMode()) == 0;
        const int flushError = errno;
        const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
        if (!flushed || !closed)
            cannotWrite(target, std::strerror(flushed ? errno : flushError));
        if (::rename(path_.c_str(), target.c_str()) != 0)
            cannotWrite(target, std::strerror(errno));
        placed_ = true;
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool placed_ = false;
};

} // namespace

void writePng(const std::string& path, const Picture& picture)
{
    TemporaryPng temporary(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_stdio(&image, temporary.file(), 0, picture.rgb.data(), 0, nullptr);
    const std::string message = image.message;
    png_image_free(&image);
    if (written == 0)
        cannotWrite(path, message.empty() ? std::string("libpng failed") : message);
    temporary.place(path);
}
