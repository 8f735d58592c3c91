#pragma once

#include "outputs/viewRequest.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tileport {

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    std::string message;
};

using ViewCommand = std::variant<ViewOptions, CompareOptions, InfoOptions, ShowHelp, ShowVersion, UsageError>;

// Reads the arguments after the program name. Options take their value as the next
// argument or after '='; "--" ends the options.
[[nodiscard]] ViewCommand readViewOptions(std::span<const char* const> arguments);

[[nodiscard]] std::string viewHelp(std::string_view invocationName);

} // namespace tileport
