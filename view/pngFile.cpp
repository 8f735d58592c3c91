#include "view/pngFile.hpp"

#include "view/outputFile.hpp"
#include "view/viewError.hpp"

#include <png.h>

namespace tileport {

namespace {

[[noreturn]] void cannotWrite(const std::string& path, const std::string& reason)
{
    throw ViewError("cannot write " + path + ": " + reason);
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
    writeOutputFile(path, encodePng(path, picture));
}

} // namespace tileport
