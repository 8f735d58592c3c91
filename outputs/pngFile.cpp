#include "outputs/pngFile.hpp"

#include "sources/groupFiles.hpp"
#include "outputs/outputFile.hpp"
#include "error/toolError.hpp"

#include <csetjmp>
#include <new>
#include <png.h>

namespace tileport {

namespace {

[[noreturn]] void cannotWrite(const std::string& path, const std::string& reason)
{
    throw ToolError("cannot write " + path + ": " + reason);
}

// What libpng's callbacks leave for the caller: they must not throw through libpng.
struct Encoding {
    std::vector<unsigned char> bytes;
    std::string error;
    bool outOfMemory = false;
};

void onError(png_structp png, png_const_charp message)
{
    auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    try {
        encoding->error = message;
    } catch (const std::bad_alloc&) {
        encoding->outOfMemory = true;
    }
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    try {
        encoding->bytes.insert(encoding->bytes.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        encoding->outOfMemory = true;
        png_error(png, "not enough memory");
    }
}

void onFlush(png_structp) {}

// The write and info structs, freed together.
class PngWriter {
public:
    explicit PngWriter(Encoding& encoding)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, onError, onWarning))
    {
        if (png_ != nullptr)
            info_ = png_create_info_struct(png_);
    }
    ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    [[nodiscard]] bool created() const { return png_ != nullptr && info_ != nullptr; }
    [[nodiscard]] png_structp png() const { return png_; }
    [[nodiscard]] png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// libpng reports errors by a long jump back here, so nothing with a destructor lives in this
// frame. libpng's own limit of a million rows or columns is raised to the tool's.
bool encodeRows(png_structp png, png_infop info, Encoding& encoding, const Picture& picture)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, &encoding, onWrite, onFlush);
    png_set_user_limits(png, largestPicturePixels, largestPicturePixels);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    const std::size_t rowBytes = 3 * picture.width;
    for (std::size_t y = 0; y < picture.height; ++y)
        png_write_row(png, picture.rgb.data() + y * rowBytes);
    png_write_end(png, nullptr);
    return true;
}

// The whole PNG in memory.
std::vector<unsigned char> encodePng(const std::string& path, const Picture& picture)
{
    Encoding encoding;
    const PngWriter writer(encoding);
    if (!writer.created())
        throw std::bad_alloc();
    if (!encodeRows(writer.png(), writer.info(), encoding, picture)) {
        if (encoding.outOfMemory)
            throw std::bad_alloc();
        cannotWrite(path, encoding.error.empty() ? std::string("libpng failed") : encoding.error);
    }
    return std::move(encoding.bytes);
}

} // namespace

void writePng(const std::string& path, const Picture& picture)
{
    writeOutputFile(path, encodePng(path, picture));
}

} // namespace tileport
