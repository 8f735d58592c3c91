#pragma once

#include "sources/groupFiles.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tileport {

// What a command line asks for first: help or the version win over any mistake elsewhere on
// the line, up to a "--".
enum class Asked { work, help, version };
[[nodiscard]] Asked askedOf(std::span<const char* const> arguments);

// The value of option name, given as argument: after '=' in the same argument, or the next
// argument, which next then moves past; nothing when there is none.
[[nodiscard]] std::optional<std::string_view> optionValue(std::string_view argument, std::string_view name,
                                                          std::span<const char* const> arguments, std::size_t& next);

// An option's value read as a number from smallest to largest, written in decimal and nothing else.
[[nodiscard]] std::optional<unsigned long> numberIn(std::string_view text, unsigned long smallest,
                                                    unsigned long largest);

// --compressed alone, all three files, or with a list after '=' or as the next argument when that
// is one, the files it names; the message for a list it does not take.
[[nodiscard]] std::optional<std::string> readCompressedOption(std::string_view argument,
                                                              std::span<const char* const> arguments,
                                                              std::size_t& next, CompressedFiles& compressed);

// Hands each argument to the parser: operands (a lone "-" among them, and all after "--") to its
// operands, options to readOption, which may take the next argument as a value. The first
// message readOption answers ends the scan.
template <typename Parser>
auto scanArguments(Parser& parser) -> decltype(parser.readOption(std::string_view{}))
{
    bool optionsEnded = false;
    while (parser.next < parser.arguments.size()) {
        const std::string_view argument = parser.arguments[parser.next++];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-")
            parser.operands.emplace_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (auto error = parser.readOption(argument))
            return error;
    }
    return std::nullopt;
}

// The command a program's arguments ask for: Help or Version when askedOf finds them, else the
// first message the scan answers or what the parser's command() makes of the line.
template <typename Parser, typename Help, typename Version, typename Command>
Command readCommandLine(std::span<const char* const> arguments)
{
    if (const Asked asked = askedOf(arguments); asked != Asked::work) {
        if (asked == Asked::help)
            return Help{};
        return Version{};
    }
    Parser parser;
    parser.arguments = arguments;
    if (auto error = scanArguments(parser))
        return *error;
    return parser.command();
}

} // namespace tileport
