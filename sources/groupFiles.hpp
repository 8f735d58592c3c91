#pragma once

#include "sources/arraySource.hpp"
#include "sources/groupNames.hpp"
#include "convert/paletteColour.hpp"
#include "rewrite/fileDescriptor.hpp"
#include "convert/tilePixels.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tileport {

// The most pixels a picture may have.
inline constexpr std::size_t largestPicturePixels = std::size_t{1} << 28;

// What a picture can use of each file: a map entry names one of 1024 tiles and one of 16
// palettes, and a map of more entries than a picture can draw is refused by its size alone.
inline constexpr std::size_t usableMapBytes = largestPicturePixels / (tileSide * tileSide) * bytesPerWord;
inline constexpr std::size_t usableTileBytes = 1024 * tileBytes;
inline constexpr std::size_t usablePaletteBytes = 16 * paletteBytes;

struct LoadedFile {
    LoadedFile() = default;
    // Bytes held whole: a file's, an array's, or what a compressed one decodes to.
    LoadedFile(std::string fileName, std::vector<std::uint8_t> start)
        : name(std::move(fileName)), bytes(std::move(start)), size(bytes.size())
    {
    }
    LoadedFile(std::string fileName, std::vector<std::uint8_t> start, std::uintmax_t wholeSize)
        : name(std::move(fileName)), bytes(std::move(start)), size(wholeSize)
    {
    }

    std::string name;
    // The start of the file's bytes (decoded, where it is compressed), as much as a picture can use.
    std::vector<std::uint8_t> bytes;
    // The size of them all, for the messages about what the file holds.
    std::uintmax_t size = 0;
};

struct GroupFiles {
    LoadedFile map;
    LoadedFile tiles;
    LoadedFile palettes;
    // For an array source, what its converter's header comment says.
    std::optional<ArrayHeader> header;
};

// Which files begin with a GBA BIOS compression header and are decoded before anything else.
struct CompressedFiles {
    bool map = false;
    bool tiles = false;
    bool palettes = false;
};

// A group file open for reading from its start. A ToolError ("cannot read NAME: reason", and
// whenMissing after it when there is no such file) when it cannot be opened, is not a regular
// file, or ends before the bytes asked for.
class ReadableFile {
public:
    explicit ReadableFile(const std::string& name, const std::string& whenMissing = {});

    [[nodiscard]] std::uintmax_t size() const { return size_; }
    // The next bytes.size() bytes.
    void read(std::span<unsigned char> bytes) const;

private:
    std::string name_;
    FileDescriptor fd_;
    std::uintmax_t size_ = 0;
};

// "map,tiles,palette", or any of them: the files named; nothing for any other text.
[[nodiscard]] std::optional<CompressedFiles> readCompressedParts(std::string_view list);

// Reads of GROUP.map, GROUP.raw and GROUP.pal what a picture can use, so that memory is bounded
// by the picture whatever the files' sizes; tiles of tileBytes each. A ToolError names a file
// that cannot be read. GROUP may be an array source (FILE.c, FILE.h or FILE.s, with :NAME to
// choose a background); its arrays are named FILE:LABEL; or MAP,TILES,PALETTES, its three files
// named one by one. A compressed file is read whole and decoded first. paletteFrom, when not
// empty, is where the palette is read instead: an array source's NAMEPal (FILE:NAME, or the only
// one) or a file.
[[nodiscard]] GroupFiles loadGroup(const std::string& group, std::size_t tileBytes = tileport::tileBytes,
                                   const CompressedFiles& compressed = {}, const std::string& paletteFrom = {});

// The same with the map up to the most a conversion takes (largestMapFileBytes), and the tiles
// and palettes up to what it takes; the files' sizes are kept for its messages and refusals.
[[nodiscard]] GroupFiles loadWholeGroup(const std::string& group, const CompressedFiles& compressed = {},
                                        std::size_t mostTileBytes = std::numeric_limits<std::size_t>::max(),
                                        std::size_t mostPaletteBytes = std::numeric_limits<std::size_t>::max(),
                                        const std::string& paletteFrom = {});

// The same of a sprite sheet, GROUP.raw and GROUP.pal (or an array source's NAMETiles and NAMEPal):
// no map, the map left empty.
[[nodiscard]] GroupFiles loadWholeSheet(const std::string& group, const CompressedFiles& compressed,
                                        std::size_t mostTileBytes, std::size_t mostPaletteBytes,
                                        const std::string& paletteFrom = {});

// Whether a group is given as an array source rather than as three files.
[[nodiscard]] bool isArraySource(const std::string& group);

} // namespace tileport
