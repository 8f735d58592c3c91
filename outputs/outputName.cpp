#include "outputs/outputName.hpp"

#include "rewrite/paths.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tileport {

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::optional<std::string> windowsDeviceOf(const std::string& name)
{
    const std::size_t separator = name.find_last_of("/\\:");
    std::string_view base(name);
    if (separator != std::string::npos)
        base.remove_prefix(separator + 1);
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    std::string device(base);
    std::transform(device.begin(), device.end(), device.begin(), upper);
    for (const std::string_view whole : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (device == whole)
            return device;
    if (device.size() < 4 || (!device.starts_with("COM") && !device.starts_with("LPT")))
        return std::nullopt;
    const std::string_view number = std::string_view(device).substr(3);
    // Digits, and the superscripts one, two and three in UTF-8.
    constexpr std::array<std::string_view, 13> numbers{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                       "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
        return std::nullopt;
    return device;
}

std::optional<std::string> whyNotAFileName(const std::string& name)
{
    const std::string leaf = leafOf(name);
    if (leaf.empty() || leaf == "." || leaf == "..")
        return "'" + name + "' names no file";
    if (const auto device = windowsDeviceOf(name))
        return "'" + name + "' names the device " + *device + " on Windows, whatever the suffix";
    return std::nullopt;
}

} // namespace tileport
