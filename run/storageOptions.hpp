#pragma once

#include "sources/groupFormat.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tileport {

// The options that say how the files are stored beyond their layout: --bits and --affine for
// Game Boy Advance files, --tiles and the bases for WonderSwan Color ones. Each, when wrong, is
// a message for the command line.
struct StorageOptions {
    std::optional<unsigned> bits;
    bool affine = false;
    bool planar = false;
    // The last option given for each side, to name it where it does not belong.
    std::optional<std::string_view> gbaOption;
    std::optional<std::string_view> wscOption;
    std::size_t tileBase = 0;
    std::size_t paletteBase = 0;
    bool tilesGiven = false;
    bool tileBaseGiven = false;
    bool paletteBaseGiven = false;

    // Reads --bits, --tiles, --tile-base or --palette-base and its value: a message when the
    // value is not one it takes.
    [[nodiscard]] std::optional<std::string> read(std::string_view name, std::string_view value);
    // A message when the options given do not go together.
    [[nodiscard]] std::optional<std::string> check(bool blocks) const;
    [[nodiscard]] GroupFormat gbaFormat() const;
    [[nodiscard]] GroupFormat wscFormat() const;
};

[[nodiscard]] constexpr bool isStorageOption(std::string_view name)
{
    return name == "--bits" || name == "--tiles" || name == "--tile-base" || name == "--palette-base";
}

} // namespace tileport
