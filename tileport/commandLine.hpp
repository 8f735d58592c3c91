#pragma once

#include <deque>
#include <span>
#include <string>
#include <variant>

namespace tileport {

// The work of one run, in the order the commands gave it.
struct WorkQueues {
    std::deque<std::string> maps;
    std::deque<std::string> tiles;
    std::deque<std::string> palettes;
};

// Why a command line is refused with the usage message.
enum class Malformed {
    noCommands,    // nothing after the program name
    notACommand,   // an argument where a command belongs that does not begin with '-'
    unknownCommand, // a lone '-', or a letter other than m, t, p, x after it
    missingValue,  // a command as the last argument
    valueIsCommand, // -m, -t or -p followed by a value that begins with '-'
};

using CommandLine = std::variant<WorkQueues, Malformed>;

// Reads the arguments after the program name. Only the letter after the dash counts:
// "-map" is "-m". Values are taken as they stand; -x derives name.map, name.raw, name.pal.
[[nodiscard]] CommandLine readCommandLine(std::span<const char* const> arguments);

} // namespace tileport
