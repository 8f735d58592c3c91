// Arbitrary argument vectors: the bytes split at NUL into arguments.
#include "tileport/commandLine.hpp"
#include "fuzz/check.hpp"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tileport {

namespace {

bool isCommandLetter(char letter)
{
    return letter == 'm' || letter == 't' || letter == 'p' || letter == 'x';
}

// The first reason, scanning in pairs, that the line is malformed; none if it is sound.
std::optional<Malformed> firstProblem(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Malformed::noCommands;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string& command = arguments[i];
        if (command.empty() || command[0] != '-')
            return Malformed::notACommand;
        if (command.size() < 2 || !isCommandLetter(command[1]))
            return Malformed::unknownCommand;
        if (i + 1 == arguments.size())
            return Malformed::missingValue;
        if (command[1] != 'x' && !arguments[i + 1].empty() && arguments[i + 1][0] == '-')
            return Malformed::valueIsCommand;
    }
    return std::nullopt;
}

// What a queue must hold: the values of its own command and the names derived from groups.
std::deque<std::string> expectedQueue(const std::vector<std::string>& arguments, char letter,
                                      std::string_view suffix)
{
    std::deque<std::string> queue;
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i][1] == letter)
            queue.push_back(arguments[i + 1]);
        else if (arguments[i][1] == 'x')
            queue.push_back(arguments[i + 1] + std::string(suffix));
    }
    return queue;
}

} // namespace

} // namespace tileport

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tileport;
    std::vector<std::string> arguments;
    if (size > 0) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\0', start), text.size());
            arguments.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());

    const CommandLine result = readCommandLine(pointers);
    const std::optional<Malformed> problem = firstProblem(arguments);
    if (const auto* reason = std::get_if<Malformed>(&result)) {
        check(problem == *reason);
        return 0;
    }
    check(!problem);
    check(arguments.size() % 2 == 0);
    const auto& queues = std::get<WorkQueues>(result);
    check(queues.maps == expectedQueue(arguments, 'm', ".map"));
    check(queues.tiles == expectedQueue(arguments, 't', ".raw"));
    check(queues.palettes == expectedQueue(arguments, 'p', ".pal"));
    return 0;
}
