#pragma once

#include "convert/background.hpp"
#include "convert/spriteSheet.hpp"
#include "outputs/description.hpp"
#include "sources/spriteOption.hpp"
#include "sources/groupFiles.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tileport {

// A sprite sheet's conversion: where the frame's size comes from, and how it is written.
struct SheetRequest {
    using Frame = SheetFrame;
    Frame frame = Frame::given;
    SpriteSheetOptions sheet;
};

struct ConvOptions {
    BackgroundOptions background;
    // Given --sprite: a sprite sheet, of tiles and a palette, in place of a background.
    std::optional<SheetRequest> sprite;
    CompressedFiles compressed;
    // Given --palette: where the palette is read in place of the group's own.
    std::string paletteFrom;
    // Given --format: the data as C or assembler too, beside the description.
    DataFormat format = DataFormat::none;
    // What the command line gave, so that an array source's header supplies the rest.
    bool bitsGiven = false;
    bool blocksGiven = false;
    std::string gbaGroup;
    std::string wscGroup;
    // Given a folder, or more than one source: every item of them converted into the folder
    // wscGroup names, each into a group of its own.
    bool build = false;
    std::vector<std::string> sources;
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

[[nodiscard]] std::string convHelp(std::string_view invocationName);

} // namespace tileport
