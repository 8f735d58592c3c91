#pragma once

#include "sources/buildFolder.hpp"
#include "outputs/conversionRequest.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tileport {

// A conversion's request, and given a folder, or more than one source, every item of them
// converted into the folder wscGroup names, each into a group of its own.
struct ConvOptions : ConversionRequest {
    bool build = false;
    std::vector<std::string> sources;
    // --together: the build's sprite sheets placed in one sprite space.
    bool together = false;
};

struct ConvHelp {};
struct ConvVersion {};
struct ConvUsageError {
    std::string message;
};

using ConvCommand = std::variant<ConvOptions, ConvHelp, ConvVersion, ConvUsageError>;

// Reads the arguments after the program name. Options take their value as the next
// argument or after '='; "--" ends the options.
[[nodiscard]] ConvCommand readConvOptions(std::span<const char* const> arguments);

// An item of a build's options: those its own command line would give, so that it is converted
// as that run would. A ToolError when they cannot be read, or the item is a folder.
[[nodiscard]] ConvOptions itemConvOptions(const ConvOptions& build, const BuildItem& item, const std::string& group);

[[nodiscard]] std::string convHelp(std::string_view invocationName);

} // namespace tileport
