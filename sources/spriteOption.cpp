#include "sources/spriteOption.hpp"

#include <charconv>

namespace tileport {

namespace {

std::optional<unsigned> readSide(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 8 || value > 64)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SpriteOption> readSpriteOption(std::string_view value)
{
    if (value == "item")
        return SpriteOption{SheetFrame::itemHeader, {}};
    if (value == "2d")
        return SpriteOption{SheetFrame::wholeImage, {}};
    const std::size_t x = value.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = readSide(value.substr(0, x));
    const auto height = readSide(value.substr(x + 1));
    if (!width || !height || !isGbaSpriteSize({*width, *height}))
        return std::nullopt;
    return SpriteOption{SheetFrame::given, {*width, *height}};
}

} // namespace tileport
