#include "sources/groupFiles.hpp"

#include "convert/background.hpp"
#include "sources/biosCompression.hpp"
#include "sources/groupNames.hpp"
#include "rewrite/transfers.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

namespace tileport {

namespace {

[[noreturn]] void cannotRead(const std::string& name, int error, const std::string& advice = {})
{
    throw ToolError("cannot read " + name + ": " + platform::errorText(error) + advice);
}

// The decoded bytes, or a ToolError naming the file and the offset where the stream breaks.
std::vector<std::uint8_t> decoded(const std::string& name, std::span<const std::uint8_t> stream)
{
    DecodedStream result = decodeBiosStream(stream);
    if (result.failure)
        throw ToolError("cannot decode " + name + " at byte " + std::to_string(result.failure->offset) + ": " +
                        result.failure->reason);
    return std::move(result.bytes);
}

// What a picture can use of the bytes, the size of them all kept for the messages.
LoadedFile usablePart(std::string name, std::vector<std::uint8_t> bytes, std::size_t usable)
{
    const std::uintmax_t size = bytes.size();
    if (bytes.size() > usable)
        bytes.resize(usable);
    return {std::move(name), std::move(bytes), size};
}

// A compressed file or array source is read whole: one past this is none a conversion takes.
constexpr std::uintmax_t largestWholeFileBytes = std::uintmax_t{256} << 20;

std::vector<std::uint8_t> wholeFile(const std::string& name, const std::string& whenMissing = {})
{
    const ReadableFile file(name, whenMissing);
    if (file.size() > largestWholeFileBytes)
        throw ToolError("cannot read " + name + ": " + std::to_string(file.size()) + " bytes, more than the " +
                        std::to_string(largestWholeFileBytes) + " a compressed file or array source is read to");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    file.read(bytes);
    return bytes;
}

LoadedFile loadFile(const std::string& name, std::size_t usable, bool compressed, const std::string& whenMissing = {})
{
    if (compressed)
        return usablePart(name, decoded(name, wholeFile(name, whenMissing)), usable);
    const ReadableFile file(name, whenMissing);
    const auto read = static_cast<std::size_t>(std::min<std::uintmax_t>(file.size(), usable));
    LoadedFile loaded{name, std::vector<std::uint8_t>(read), file.size()};
    file.read(loaded.bytes);
    return loaded;
}

LoadedFile arrayFile(const std::string& file, ByteArray array, std::size_t usable, bool compressed)
{
    std::string name = file + ":" + array.label;
    if (compressed)
        array.bytes = decoded(name, array.bytes);
    return usablePart(std::move(name), std::move(array.bytes), usable);
}

struct Limits {
    std::size_t map;
    std::size_t tiles;
    std::size_t palettes;
    bool withMap = true;
};

std::string_view textOf(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

GroupFiles loadArraySource(const ArraySourceName& source, const CompressedFiles& compressed, const Limits& usable,
                           bool paletteGiven)
{
    const std::vector<std::uint8_t> bytes = wholeFile(source.file);
    ArrayBackground background;
    try {
        background = readArraySource(textOf(bytes), source.file, source.background, {usable.withMap, !paletteGiven});
    } catch (const ArraySourceError& error) {
        throw ToolError(error.what());
    }
    // An array the header calls compressed is decoded already.
    const ArrayHeader& header = background.header;
    LoadedFile map;
    if (usable.withMap)
        map = arrayFile(source.file, std::move(background.map), usable.map, compressed.map && !header.mapCompressed);
    return {std::move(map),
            arrayFile(source.file, std::move(background.tiles), usable.tiles,
                      compressed.tiles && !header.tilesCompressed),
            arrayFile(source.file, std::move(background.palette), usable.palettes,
                      compressed.palettes && !header.paletteCompressed),
            header};
}

} // namespace

ReadableFile::ReadableFile(const std::string& name, const std::string& whenMissing)
    : name_(name)
{
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openToRead(name, fd); !opened.ok())
        cannotRead(name_, opened.error, opened.step == platform::Step::missing ? whenMissing : std::string());
    fd_ = FileDescriptor(fd);
    platform::FileStatus status;
    if (const platform::Answer found = platform::statusOf(fd, status); !found.ok())
        cannotRead(name_, found.error);
    if (status.kind != platform::Kind::regular)
        throw ToolError("cannot read " + name_ + ": not a regular file");
    size_ = static_cast<std::uintmax_t>(status.size);
}

void ReadableFile::read(std::span<unsigned char> bytes) const
{
    if (const platform::Answer read = readExactly(fd_.get(), bytes.data(), bytes.size()); !read.ok())
        cannotRead(name_, read.error);
}

namespace {

// A palette given apart from the group: an array source's NAMEPal, or a file.
LoadedFile loadPalette(const std::string& from, std::size_t usable, bool compressed)
{
    const auto source = arraySourceName(from);
    if (!source)
        return loadFile(from, usable, compressed);
    const std::vector<std::uint8_t> bytes = wholeFile(source->file);
    try {
        ByteArray palette = readArrayPalette(textOf(bytes), source->file, source->background);
        return usablePart(source->file + ":" + palette.label, std::move(palette.bytes), usable);
    } catch (const ArraySourceError& error) {
        throw ToolError(error.what());
    }
}

GroupFiles loadGroupFiles(const std::string& group, const CompressedFiles& compressed, const Limits& usable,
                          bool paletteGiven)
{
    if (const auto source = arraySourceName(group))
        return loadArraySource(*source, compressed, usable, paletteGiven);
    if (const auto files = namedFiles(group))
        return {usable.withMap ? loadFile((*files)[0], usable.map, compressed.map) : LoadedFile{},
                loadFile((*files)[1], usable.tiles, compressed.tiles),
                paletteGiven ? LoadedFile{} : loadFile((*files)[2], usable.palettes, compressed.palettes),
                std::nullopt};
    // A group named as one of its files has its map sought under a doubled suffix.
    std::string whenMissing;
    for (const std::string_view suffix : {".map", ".raw", ".pal"})
        if (group.size() > suffix.size() && group.ends_with(suffix))
            whenMissing = "; a group is named without its suffix: " + group.substr(0, group.size() - suffix.size());
    const auto palettes = [&] {
        return paletteGiven ? LoadedFile{} : loadFile(group + ".pal", usable.palettes, compressed.palettes);
    };
    if (!usable.withMap)
        return {LoadedFile{}, loadFile(group + ".raw", usable.tiles, compressed.tiles, whenMissing), palettes(),
                std::nullopt};
    return {loadFile(group + ".map", usable.map, compressed.map, whenMissing),
            loadFile(group + ".raw", usable.tiles, compressed.tiles), palettes(), std::nullopt};
}

GroupFiles loadGroupWithin(const std::string& group, const CompressedFiles& compressed, const Limits& usable,
                           const std::string& paletteFrom)
{
    GroupFiles files = loadGroupFiles(group, compressed, usable, !paletteFrom.empty());
    if (!paletteFrom.empty())
        files.palettes = loadPalette(paletteFrom, usable.palettes, compressed.palettes);
    return files;
}

} // namespace

bool isArraySource(const std::string& group)
{
    return arraySourceName(group).has_value();
}

std::optional<CompressedFiles> readCompressedParts(std::string_view list)
{
    CompressedFiles parts;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view part = list.substr(start, end - start);
        if (part != "map" && part != "tiles" && part != "palette")
            return std::nullopt;
        (part == "map" ? parts.map : part == "tiles" ? parts.tiles : parts.palettes) = true;
        start = end + 1;
    }
    return parts;
}

GroupFiles loadGroup(const std::string& group, std::size_t tileBytes, const CompressedFiles& compressed,
                     const std::string& paletteFrom)
{
    return loadGroupWithin(group, compressed,
                           {usableMapBytes, usableTileBytes / tileport::tileBytes * tileBytes, usablePaletteBytes},
                           paletteFrom);
}

GroupFiles loadWholeGroup(const std::string& group, const CompressedFiles& compressed, std::size_t mostTileBytes,
                          std::size_t mostPaletteBytes, const std::string& paletteFrom)
{
    static_assert(largestMapFileBytes == usableMapBytes);
    return loadGroupWithin(group, compressed, {largestMapFileBytes, mostTileBytes, mostPaletteBytes}, paletteFrom);
}

GroupFiles loadWholeSheet(const std::string& group, const CompressedFiles& compressed, std::size_t mostTileBytes,
                          std::size_t mostPaletteBytes, const std::string& paletteFrom)
{
    return loadGroupWithin(group, compressed, {0, mostTileBytes, mostPaletteBytes, false}, paletteFrom);
}

} // namespace tileport
