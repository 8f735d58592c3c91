#include "screen/conversionCount.hpp"

#include "convert/bufferConversions.hpp"
#include "sources/groupFiles.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tileport {

namespace {

struct KindFacts {
    const char* suffix;
    void (*convert)(std::span<unsigned char>);
    // Counts 0 to countsToTry - 1 give every result any count can give.
    unsigned countsToTry;
    // The count that gives the unconverted bytes again, when there is one.
    unsigned comesRoundAt;
};

// The map conversion moves bits 9-15 round one cycle of 7 and the tile conversion swaps
// nibbles; the palette conversion drops a bit of each channel, so that after 7 none is left.
constexpr std::array<KindFacts, 3> kinds{{
    {".map", convertMapBuffer, 7, 7},
    {".raw", convertTileBuffer, 2, 2},
    {".pal", convertPaletteBuffer, 8, 0},
}};

constexpr const KindFacts& facts(FileKind kind)
{
    return kinds[static_cast<std::size_t>(kind)];
}

constexpr unsigned mostCounts = 8;
static_assert(std::all_of(kinds.begin(), kinds.end(), [](const KindFacts& kind) { return kind.countsToTry <= mostCounts; }));

// Even, so that a word never straddles two pieces.
constexpr std::size_t pieceBytes = std::size_t{1} << 20;

// The pieces of a line end to end. Taking them as views keeps each phrase whole in the program.
std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string line;
    for (const std::string_view piece : pieces)
        line += piece;
    return line;
}

// The line said for a file that is the source converted count times, or none.
std::string countLine(FileKind kind, const std::string& name, std::optional<unsigned> count)
{
    const KindFacts& kindFacts = facts(kind);
    if (!count)
        return joined({name, " is not its source, unconverted or converted any number of times"});
    if (*count == 0) {
        if (kindFacts.comesRoundAt == 0)
            return joined({name, " is its source unconverted"});
        return joined({name, " is its source unconverted, or converted ", std::to_string(kindFacts.comesRoundAt),
                       " times"});
    }
    // A palette: every count from the last one tried on gives these bytes too.
    if (*count + 1 == kindFacts.countsToTry && kindFacts.comesRoundAt == 0)
        return joined({name, " is its source converted ", std::to_string(*count),
                       " or more times (every colour black)"});
    return joined({name, " is its source converted ", std::to_string(*count), " times"});
}

} // namespace

bool convertedOnce(const std::string& sourceGroup, const std::string& group)
{
    for (const FileKind kind : {FileKind::map, FileKind::tiles, FileKind::palettes}) {
        const std::string suffix = facts(kind).suffix;
        if (conversionsOfSource(kind, sourceGroup + suffix, group + suffix) != 1)
            return false;
    }
    return true;
}

std::optional<unsigned> conversionsOfSource(FileKind kind, const std::string& source, const std::string& file)
{
    const KindFacts& kindFacts = facts(kind);
    const ReadableFile sourceFile(source);
    const ReadableFile otherFile(file);
    if (sourceFile.size() != otherFile.size())
        return std::nullopt;
    // Each count still matching, piece by piece.
    std::bitset<mostCounts> matching;
    for (unsigned count = 0; count < kindFacts.countsToTry; ++count)
        matching.set(count);
    std::vector<unsigned char> sourcePiece;
    std::vector<unsigned char> otherPiece;
    std::vector<unsigned char> converted;
    for (std::uintmax_t done = 0; done < sourceFile.size() && matching.any(); done += sourcePiece.size()) {
        const auto size = static_cast<std::size_t>(std::min<std::uintmax_t>(pieceBytes, sourceFile.size() - done));
        sourcePiece.resize(size);
        otherPiece.resize(size);
        sourceFile.read(sourcePiece);
        otherFile.read(otherPiece);
        converted = sourcePiece;
        for (unsigned count = 0; count < kindFacts.countsToTry; ++count) {
            if (matching.test(count) && converted != otherPiece)
                matching.reset(count);
            if (count + 1 < kindFacts.countsToTry)
                kindFacts.convert(converted);
        }
    }
    if (matching.test(1))
        return 1;
    for (unsigned count = 0; count < kindFacts.countsToTry; ++count)
        if (matching.test(count))
            return count;
    return std::nullopt;
}

std::string conversionReport(const std::string& sourceGroup, const std::string& group)
{
    std::string report;
    for (const FileKind kind : {FileKind::map, FileKind::tiles, FileKind::palettes}) {
        const std::string suffix = facts(kind).suffix;
        const std::optional<unsigned> count = conversionsOfSource(kind, sourceGroup + suffix, group + suffix);
        if (count != 1)
            report += "tileview: " + countLine(kind, group + suffix, count) + "\n";
    }
    if (report.empty() || !convertedOnce(group, sourceGroup))
        return report;
    // The lines would blame the sources for what the order of the operands did.
    return "tileview: the groups look swapped: " + sourceGroup + " is " + group +
           " converted once; give the GBA group first\n";
}

} // namespace tileport
