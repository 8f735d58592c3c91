#pragma once

#include "run/programOutput.hpp"
#include "error/toolError.hpp"
#include "startup/startup.hpp"

#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// What tileview's and tileconv's runs share beside their work: the requests answered without it,
// and the errors their work ends with.
namespace tileport {

struct ProgramText {
    std::string program; // as messages name it
    std::string invokedAs;
    std::string (*help)(std::string_view invocationName);
    std::string version;
};

// The help or the version on standard output (0, or 1 where it would not take them), or a usage
// error on standard error (2); nothing for a command with work to do.
template <typename Help, typename Version, typename UsageError, typename Command>
[[nodiscard]] std::optional<int> answerWithoutWork(const Command& command, const ProgramText& text)
{
    if (std::holds_alternative<Help>(command)) {
        say(stdout, text.help(text.invokedAs));
        return flushed(text.program, 0);
    }
    if (std::holds_alternative<Version>(command)) {
        say(stdout, text.program + " " + text.version + "\n");
        return flushed(text.program, 0);
    }
    if (const auto* error = std::get_if<UsageError>(&command)) {
        say(stderr, text.program + ": " + error->message + "\nTry '" + text.invokedAs +
                        " --help' for more information.\n");
        return 2;
    }
    return std::nullopt;
}

// The work's status, or 1 with its error, or with "not enough memory for " the task.
template <typename Work>
[[nodiscard]] int reportingErrors(const std::string& program, std::string_view task, Work work)
{
    try {
        return work();
    } catch (const ToolError& error) {
        say(stderr, program + ": " + std::string(error.what()) + "\n");
    } catch (const std::bad_alloc&) {
        say(stderr, program + ": not enough memory for " + std::string(task) + "\n");
    }
    return 1;
}

// A program's run from main: started (startProgram), its command read from the arguments after
// its name, help, version and usage errors answered, and any other command given to work.
template <typename Help, typename Version, typename UsageError, typename Read, typename Work>
[[nodiscard]] int runProgram(int argc, char* argv[], const std::string& program,
                             std::string (*help)(std::string_view), const std::string& version, Read read, Work work)
{
    const Utf8Arguments arguments = startProgram(argc, argv);
    const std::span<const char* const> all = arguments.all();
    const ProgramText text{program, all.empty() ? program : all.front(), help, version};
    const auto command = read(all.empty() ? all : all.subspan(1));
    if (const std::optional<int> answered = answerWithoutWork<Help, Version, UsageError>(command, text))
        return *answered;
    return work(command);
}

} // namespace tileport
