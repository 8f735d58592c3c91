#include "tileport/commandLine.hpp"

#include <array>

namespace tileport {

namespace {

struct Command {
    char letter;
    bool isGroup;
    std::deque<std::string> WorkQueues::*queue;
};

constexpr std::array<Command, 4> commands{{
    {'m', false, &WorkQueues::maps},
    {'t', false, &WorkQueues::tiles},
    {'p', false, &WorkQueues::palettes},
    {'x', true, nullptr},
}};

// '\0', the letter of a lone dash, matches no command.
const Command* findCommand(char letter)
{
    for (const Command& command : commands)
        if (command.letter == letter)
            return &command;
    return nullptr;
}

void appendGroup(WorkQueues& queues, const std::string& group)
{
    queues.maps.push_back(group + ".map");
    queues.palettes.push_back(group + ".pal");
    queues.tiles.push_back(group + ".raw");
}

} // namespace

CommandLine readCommandLine(std::span<const char* const> arguments)
{
    if (arguments.empty())
        return Malformed::noCommands;
    WorkQueues queues;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const char* argument = arguments[i];
        if (argument[0] != '-')
            return Malformed::notACommand;
        const Command* command = findCommand(argument[1]);
        if (command == nullptr)
            return Malformed::unknownCommand;
        if (i + 1 == arguments.size())
            return Malformed::missingValue;
        const char* value = arguments[i + 1];
        if (command->isGroup) {
            // A group name may begin with '-': -x -lvl converts -lvl.map and so on.
            appendGroup(queues, value);
            continue;
        }
        if (value[0] == '-')
            return Malformed::valueIsCommand;
        (queues.*command->queue).push_back(value);
    }
    return queues;
}

} // namespace tileport
