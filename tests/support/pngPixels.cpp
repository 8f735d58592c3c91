#include "tests/support/pngPixels.hpp"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <png.h>
#include <stdexcept>
#include <string>

namespace tileport {

namespace {

// As large as tileview may write: libpng's own default stops at a million rows or columns.
constexpr png_uint_32 largestSide = png_uint_32{1} << 28;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class PngReader {
public:
    PngReader() : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, onError, onWarning))
    {
        if (png_ != nullptr)
            info_ = png_create_info_struct(png_);
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    [[nodiscard]] bool created() const { return png_ != nullptr && info_ != nullptr; }
    [[nodiscard]] png_structp png() const { return png_; }
    [[nodiscard]] png_infop info() const { return info_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    static void onError(png_structp png, png_const_charp message)
    {
        static_cast<std::string*>(png_get_error_ptr(png))->assign(message);
        png_longjmp(png, 1);
    }
    static void onWarning(png_structp, png_const_charp) {}

    std::string error_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Any PNG as 8-bit RGB rows. libpng's errors jump back here: nothing with a destructor lives
// in this frame.
bool decode(png_structp png, png_infop info, std::FILE* file, PngPixels& pixels)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_user_limits(png, largestSide, largestSide);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    pixels.width = png_get_image_width(png, info);
    pixels.height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != 3 * pixels.width)
        png_error(png, "not 8-bit RGB after the transformations");
    pixels.rgb.resize(3 * pixels.width * pixels.height);
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t y = 0; y < pixels.height; ++y)
            png_read_row(png, pixels.rgb.data() + 3 * pixels.width * y, nullptr);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

PngPixels readPng(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::unique_ptr<std::FILE, FileCloser> file(::_wfopen(path.c_str(), L"rb"));
#else
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file)
        throw std::runtime_error("cannot read PNG " + path.string());
    const PngReader reader;
    if (!reader.created())
        throw std::runtime_error("cannot read PNG " + path.string() + ": libpng could not start");
    PngPixels pixels;
    if (!decode(reader.png(), reader.info(), file.get(), pixels))
        throw std::runtime_error("cannot decode PNG " + path.string() + ": " + reader.error());
    return pixels;
}

} // namespace tileport
