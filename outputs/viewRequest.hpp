#pragma once

#include "screen/spriteRender.hpp"
#include "sources/groupFormat.hpp"
#include "sources/headerDefaults.hpp"
#include "sources/mapShape.hpp"
#include "sources/spriteOption.hpp"

#include <optional>
#include <string>

namespace tileport {

// What tileview is asked to do with a group, as its command line gives it.

// With an affine map and no --width, the shape's width is 0: the map's size tells it.
struct ViewOptions {
    GroupFormat format;
    MapShape shape;
    SourceOptions source;
    unsigned scale = 1;
    bool rom = false;      // a ROM image rather than a picture
    bool backdrop = false; // colour index 0 as the display shows it
    std::string group;
    std::string output; // "-" for standard output
    // Given --sprite: the group is a sprite sheet, drawn frame by frame (mirrored as asked).
    std::optional<SpriteOption> sprite;
    Mirror mirror = Mirror::none;
    // Given --background with --rom --sprite: the converted group the sprites are shown over.
    std::string background;
};

// Both groups drawn in the same shape and compared.
struct CompareOptions {
    GroupFormat gbaFormat{Layout::gba};
    GroupFormat wscFormat{Layout::wsc};
    MapShape shape;
    SourceOptions source;
    bool verbose = false;
    // The conversion was asked to merge colours: screens that differ are told by what changed.
    bool colourChangeAsked = false;
    std::string gbaGroup;
    std::string wscGroup;
    std::optional<SpriteOption> sprite; // two sprite sheets compared frame by frame
};

// What a group is, as far as its bytes tell.
struct InfoOptions {
    MapShape shape;
    SourceOptions source;
    std::string group;
    GroupFormat wscFormat{Layout::wsc}; // --tiles and the bases: how a copy is read as wsc
};

} // namespace tileport
