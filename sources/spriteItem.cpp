#include "sources/spriteItem.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace tileport {

namespace {

constexpr std::string_view itemPrefix = "bn_sprite_items_";

std::size_t lineAt(std::string_view text, std::size_t at)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The word after the first "prefix" that is not inside a longer name, and where it is.
std::optional<std::pair<std::string_view, std::size_t>> valueAfter(std::string_view text, std::string_view prefix)
{
    for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        if (at > 0 && isWordCharacter(text[at - 1]))
            continue;
        std::size_t end = at + prefix.size();
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        return std::pair{text.substr(at + prefix.size(), end - at - prefix.size()), at};
    }
    return std::nullopt;
}

// The text between the parentheses of the first call of name, and where it starts; nothing when
// there is none or it is not closed.
std::optional<std::pair<std::string_view, std::size_t>> callArguments(std::string_view text, std::string_view name)
{
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        if (at > 0 && isWordCharacter(text[at - 1]))
            continue;
        std::size_t open = at + name.size();
        while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
            ++open;
        if (open >= text.size() || text[open] != '(')
            continue;
        int depth = 0;
        for (std::size_t i = open; i < text.size(); ++i) {
            depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (depth == 0)
                return std::pair{text.substr(open + 1, i - open - 1), open + 1};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The argument after the last comma outside any parentheses.
std::string_view lastArgument(std::string_view arguments)
{
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        depth += arguments[i] == '(' || arguments[i] == '<' ? 1 : arguments[i] == ')' || arguments[i] == '>' ? -1 : 0;
        if (depth == 0 && arguments[i] == ',')
            start = i + 1;
    }
    return trimmed(arguments.substr(start));
}

bool saysCompressed(std::string_view arguments)
{
    const auto compression = valueAfter(arguments, "compression_type::");
    return compression && compression->first != "NONE";
}

} // namespace

ReadSpriteItem readSpriteItem(std::string_view text, const std::string& fileName)
{
    ReadSpriteItem read;
    auto fail = [&](std::optional<std::size_t> at, const std::string& why) {
        read.error = fileName;
        if (at)
            read.error.append(":").append(std::to_string(lineAt(text, *at)));
        read.error.append(": ").append(why);
        return read;
    };
    if (text.size() > largestItemHeaderBytes)
        return fail(std::nullopt, "more than the " + std::to_string(largestItemHeaderBytes) +
                                      " bytes a sprite item header is read to");
    const auto shape = valueAfter(text, "sprite_shape::");
    const auto size = valueAfter(text, "sprite_size::");
    if (!shape || !size)
        return fail(std::nullopt, "no sprite_shape:: and sprite_size:: (the size of a frame) in a sprite item header");
    constexpr std::array<std::string_view, 3> shapes{"SQUARE", "WIDE", "TALL"};
    constexpr std::array<std::string_view, 4> sizes{"SMALL", "NORMAL", "BIG", "HUGE"};
    const auto shapeAt = std::find(shapes.begin(), shapes.end(), shape->first);
    const auto sizeAt = std::find(sizes.begin(), sizes.end(), size->first);
    if (shapeAt == shapes.end())
        return fail(shape->second, "sprite_shape::" + std::string(shape->first) + " is none of SQUARE, WIDE and TALL");
    if (sizeAt == sizes.end())
        return fail(size->second, "sprite_size::" + std::string(size->first) + " is none of SMALL, NORMAL, BIG and HUGE");
    read.item.frame = gbaSpriteSize(static_cast<SpriteShape>(shapeAt - shapes.begin()),
                                    static_cast<std::size_t>(sizeAt - sizes.begin()));
    const auto tilesItem = callArguments(text, "sprite_tiles_item");
    if (!tilesItem)
        return fail(std::nullopt, "no sprite_tiles_item(...) (the number of frames) in a sprite item header");
    const auto bits = valueAfter(tilesItem->first, "bpp_mode::");
    if (bits && bits->first != "BPP_4" && bits->first != "BPP_8")
        return fail(tilesItem->second + bits->second,
                    "bpp_mode::" + std::string(bits->first) + " is neither BPP_4 nor BPP_8");
    read.item.bits = bits && bits->first == "BPP_8" ? 8 : 4;
    const std::string_view count = lastArgument(tilesItem->first);
    std::size_t frames = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), frames);
    if (error != std::errc() || end != count.data() + count.size() || frames == 0 || frames > mostItemFrames)
        return fail(tilesItem->second, "the frames of sprite_tiles_item, its last argument, are not a number from 1 to " +
                                           std::to_string(mostItemFrames) + ": '" + std::string(count) + "'");
    read.item.frames = frames;
    read.item.tilesCompressed = saysCompressed(tilesItem->first);
    if (const auto paletteItem = callArguments(text, "sprite_palette_item"))
        read.item.paletteCompressed = saysCompressed(paletteItem->first);
    return read;
}

std::string spriteItemHeaderOf(std::string_view group)
{
    const std::size_t colon = group.rfind(':');
    const std::size_t separator = group.find_last_of("/\\");
    // FILE.s:NAME chooses an array; the header is named by the file.
    if (colon != std::string_view::npos && (separator == std::string_view::npos || colon > separator) && colon > 1)
        group = group.substr(0, colon);
    const std::size_t leafStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::string_view folder = group.substr(0, leafStart);
    std::string_view leaf = group.substr(leafStart);
    if (leaf.starts_with(itemPrefix) && leaf.ends_with(".h"))
        return std::string(group);
    for (const std::string_view extension : {".c", ".h", ".s", ".raw", ".pal"})
        if (leaf.size() > extension.size() && leaf.ends_with(extension)) {
            leaf.remove_suffix(extension.size());
            break;
        }
    if (leaf.size() > 7 && leaf.ends_with("_bn_gfx"))
        leaf.remove_suffix(7);
    return std::string(folder) + std::string(itemPrefix) + std::string(leaf) + ".h";
}

} // namespace tileport
