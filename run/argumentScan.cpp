#include "run/argumentScan.hpp"

#include <charconv>

namespace tileport {

Asked askedOf(std::span<const char* const> arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return Asked::help;
        if (argument == "--version")
            return Asked::version;
    }
    return Asked::work;
}

std::optional<std::string_view> optionValue(std::string_view argument, std::string_view name,
                                            std::span<const char* const> arguments, std::size_t& next)
{
    if (argument.size() > name.size())
        return argument.substr(name.size() + 1);
    if (next == arguments.size())
        return std::nullopt;
    return std::string_view(arguments[next++]);
}

std::optional<std::string> readCompressedOption(std::string_view argument, std::span<const char* const> arguments,
                                                std::size_t& next, CompressedFiles& compressed)
{
    if (argument.size() == std::string_view("--compressed").size()) {
        const auto listed = next < arguments.size() ? readCompressedParts(arguments[next]) : std::nullopt;
        next += listed ? 1 : 0;
        compressed = listed.value_or(CompressedFiles{true, true, true});
        return std::nullopt;
    }
    const std::string_view list = argument.substr(argument.find('=') + 1);
    const auto listed = readCompressedParts(list);
    if (!listed)
        return "--compressed takes map, tiles and palette, separated by commas, not '" + std::string(list) + "'";
    compressed = *listed;
    return std::nullopt;
}

std::optional<unsigned long> numberIn(std::string_view text, unsigned long smallest, unsigned long largest)
{
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < smallest || value > largest)
        return std::nullopt;
    return value;
}

} // namespace tileport
