#include "run/storageOptions.hpp"

#include <charconv>

namespace tileport {

namespace {

std::optional<std::size_t> readNumber(std::string_view text, std::size_t largest)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > largest)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> StorageOptions::read(std::string_view name, std::string_view value)
{
    if (name == "--bits") {
        if (value != "4" && value != "8")
            return "--bits takes 4 or 8, not '" + std::string(value) + "'";
        bits = value == "8" ? 8 : 4;
        gbaOption = "--bits";
    } else if (name == "--tiles") {
        if (value != "packed" && value != "planar")
            return "--tiles takes packed or planar, not '" + std::string(value) + "'";
        planar = value == "planar";
        wscOption = "--tiles";
        tilesGiven = true;
    } else if (name == "--tile-base") {
        const auto base = readNumber(value, largestTileBase);
        if (!base)
            return "--tile-base takes a tile number from 0 to " + std::to_string(largestTileBase) + ", not '" +
                   std::string(value) + "'";
        tileBase = *base;
        wscOption = "--tile-base";
        tileBaseGiven = true;
    } else {
        const auto base = readNumber(value, largestPaletteBase);
        if (!base)
            return "--palette-base takes a palette number from 0 to " + std::to_string(largestPaletteBase) +
                   ", not '" + std::string(value) + "'";
        paletteBase = *base;
        wscOption = "--palette-base";
        paletteBaseGiven = true;
    }
    return std::nullopt;
}

std::optional<std::string> StorageOptions::check(bool blocks) const
{
    if (affine && bits == 4u)
        return "--affine maps name 8-bit tiles: it does not go with --bits 4";
    if (affine && blocks)
        return "--blocks does not go with --affine: an affine map is stored row by row";
    return std::nullopt;
}

GroupFormat StorageOptions::gbaFormat() const
{
    GroupFormat format{Layout::gba};
    format.affine = affine;
    format.eightBit = affine || bits == 8u;
    return format;
}

GroupFormat StorageOptions::wscFormat() const
{
    GroupFormat format{Layout::wsc};
    format.planar = planar;
    format.tileBase = tileBase;
    format.paletteBase = paletteBase;
    return format;
}

} // namespace tileport
