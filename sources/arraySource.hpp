#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tileport {

// What an image converter's comment header says of one background.
struct ArrayHeader {
    enum class MapKind { unknown, flat, screenBlocks, affine };
    std::optional<unsigned> bits;
    MapKind map = MapKind::unknown;
    std::optional<std::size_t> widthCells;
    std::optional<std::size_t> heightCells;
    bool tilesCompressed = false;
    bool mapCompressed = false;
    bool paletteCompressed = false;
    std::vector<std::string> lines; // the header's lines, as written
};

struct ByteArray {
    std::string label;
    std::size_t line = 0; // where the label is
    std::vector<std::uint8_t> bytes;
};

// The three arrays of one background: NAMETiles, NAMEMap, NAMEPal.
struct ArrayBackground {
    std::string name;
    ByteArray tiles;
    ByteArray map;
    ByteArray palette;
    ArrayHeader header;
};

// A source that cannot be read as arrays, the file (and line, where there is one) in the message.
class ArraySourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a name is a C source or header or an assembler source; NAME after ':' chooses a background.
struct ArraySourceName {
    std::string file;
    std::string background; // empty: the only one the file holds
};
[[nodiscard]] std::optional<ArraySourceName> arraySourceName(std::string_view operand);

// Which of a background's arrays are sought: a sprite sheet has no map, and a palette given
// elsewhere may be missing from the source.
struct ArraysWanted {
    bool map = true;
    bool palette = true;
};

// The background `chosen` (or the only one) of a source's text, each element little-endian in
// its width. fileName is for the messages. The backgrounds are the labels NAMEMap (NAMETiles
// for sprite sheets); a background without its own NAMETiles or NAMEPal takes the one that no
// background owns and whose name begins its own, or the only such one, as a converter writes a
// tile set or palette shared by several maps. A map not wanted is left empty; a palette not
// wanted is read all the same where the source holds one, and left empty where it does not.
[[nodiscard]] ArrayBackground readArraySource(std::string_view text, const std::string& fileName,
                                              const std::string& chosen, ArraysWanted wanted = {});

// The palette NAMEPal (chosen NAME, or the only one) of a source's text, decoded where its
// header says it is compressed.
[[nodiscard]] ByteArray readArrayPalette(std::string_view text, const std::string& fileName, const std::string& chosen);

// The items a source's text holds, in the order of their names: a background NAME for each
// NAMEMap whose tiles are there (its own NAMETiles, or a tile set it shares, as
// readArraySource takes them), and a sprite sheet NAME for each NAMETiles no map takes; each
// with whether a palette stands beside it (for a map, its own or a shared one). An
// ArraySourceError as readArraySource's.
struct ArraySet {
    std::string name;
    bool map = false;
    bool palette = false;
};
[[nodiscard]] std::vector<ArraySet> arraySetsOf(std::string_view text, const std::string& fileName);

} // namespace tileport
