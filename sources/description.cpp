#include "sources/description.hpp"

#include "convert/background.hpp"
#include "convert/paletteColour.hpp"
#include "convert/spriteSheet.hpp"
#include "convert/tilePixels.hpp"
#include "error/toolError.hpp"
#include "rewrite/platform.hpp"
#include "sources/arraySource.hpp"
#include "sources/crc32.hpp"
#include "sources/groupNames.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace tileport {

namespace {

// A description is a few hundred bytes; a file past this is no description tileconv wrote.
constexpr std::size_t largestDescriptionBytes = 64 * 1024;
// Enough of a file's start to hold its first line when tileconv wrote it.
constexpr std::size_t markBytes = 128;

constexpr std::size_t backgroundTiles = 1024;
constexpr std::size_t backgroundPalettes = 16;
// A sheet's tiles fill at most 65536 tile numbers of the frame table's 16-bit field, and its
// table is bounded well past what they can take.
constexpr std::size_t mostSheetTiles = largestSheetBytes / tileBytes;
constexpr std::uintmax_t largestTableBytes = std::uintmax_t{1} << 24;

const char* kindText(DescribedKind kind)
{
    return kind == DescribedKind::background ? "background" : "sprite sheet";
}

// A decimal number, or a hexadecimal one after "0x" with an optional "u", as tileconv writes them.
std::optional<std::uint64_t> readValue(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
        if (text.ends_with("u"))
            text.remove_suffix(1);
        base = 16;
    }
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// What the first line says tileconv wrote: "the description of a WonderSwan Color background".
std::optional<std::string> markedAs(std::string_view start)
{
    if (!start.starts_with(writtenMark))
        return std::nullopt;
    start.remove_prefix(writtenMark.size());
    const std::size_t end = std::min(start.find(", format"), start.find('\n'));
    return std::string(start.substr(0, std::min(end, start.size())));
}

// The start of a regular file, or nothing when there is none to read.
std::optional<std::string> startOf(const std::string& name, std::size_t most)
{
    platform::FileStatus status;
    if (const platform::Answer found = platform::statusOfName(name, status); !found.ok()) {
        if (found.step == platform::Step::missing)
            return std::nullopt;
        throw ToolError("cannot read " + name + ": " + platform::errorText(found.error));
    }
    if (status.kind != platform::Kind::regular)
        return std::nullopt;
    const ReadableFile file(name);
    std::string text(static_cast<std::size_t>(std::min<std::uintmax_t>(file.size(), most)), '\0');
    file.read({reinterpret_cast<unsigned char*>(text.data()), text.size()});
    return text;
}

class DescriptionReader {
public:
    DescriptionReader(std::string_view text, const std::string& name) : text_(text), name_(name) {}

    ReadDescription read()
    {
        try {
            // Every description ends so, its lines ended by LF or, after a checkout that changed
            // them, CR LF: one that does not was cut short.
            if (!text_.ends_with("\n#endif\n") && !text_.ends_with("\r\n#endif\r\n"))
                failWhole("ends before its #endif: not whole");
            readLines();
            GroupDescription description = described();
            checkBounds(description);
            return {{}, std::move(description)};
        } catch (const ToolError& error) {
            return {error.what(), {}};
        }
    }

private:
    [[noreturn]] void fail(const std::string& reason) const
    {
        throw ToolError(name_ + ":" + std::to_string(line_) + ": " + reason);
    }

    [[noreturn]] void failWhole(const std::string& reason) const { throw ToolError(name_ + ": " + reason); }

    void readLines()
    {
        std::size_t at = 0;
        while (at < text_.size()) {
            const std::size_t end = std::min(text_.find('\n', at), text_.size());
            ++line_;
            std::string_view line = text_.substr(at, end - at);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            readLine(line);
            at = end + 1;
        }
    }

    void readLine(std::string_view line)
    {
        if (line_ == 1) {
            for (const DescribedKind kind : {DescribedKind::background, DescribedKind::spriteSheet})
                if (line == markLine(kind, false)) {
                    kind_ = kind;
                    return;
                }
            fail("not a description this tileview reads: the first line is not \"" +
                 markLine(DescribedKind::background, false) + "\" or the sprite sheet's");
        }
        if (ended_ && !line.empty())
            fail("a line after the #endif");
        if (line.empty() || (line.starts_with("/*") && line.ends_with("*/")))
            return;
        if (line == "#endif") {
            ended_ = true;
            return;
        }
        const std::size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (word == "#ifndef" && guard_.empty() && rest.ends_with(guardSuffix)) {
            guard_ = std::string(rest);
            prefix_ = guard_.substr(0, guard_.size() - guardSuffix.size());
            return;
        }
        if (word == "#define" && !guard_.empty()) {
            if (rest == guard_ && !guardDefined_) {
                guardDefined_ = true;
                return;
            }
            return readDefine(rest);
        }
        if (line.starts_with("extern const unsigned char ") && guardDefined_) {
            withData_ = true;
            return;
        }
        fail("not a line tileconv writes in a description: " + std::string(line.substr(0, 80)));
    }

    void readDefine(std::string_view rest)
    {
        const std::size_t space = rest.find(' ');
        const std::string_view macro = rest.substr(0, space);
        if (space == std::string_view::npos || !macro.starts_with(prefix_ + "_"))
            fail("a #define tileconv does not write: " + std::string(rest.substr(0, 80)));
        const std::string field(macro.substr(prefix_.size() + 1));
        const std::optional<std::uint64_t> value = readValue(rest.substr(space + 1));
        if (!value)
            fail(std::string(macro) + " is not a number tileconv writes: " + std::string(rest.substr(space + 1, 40)));
        if (!values_.emplace(field, *value).second)
            fail(std::string(macro) + " is defined twice");
    }

    std::uint64_t valueOf(const std::string& field) const
    {
        const auto found = values_.find(field);
        if (found == values_.end())
            failWhole("no " + macroPrefix(prefix_) + "_" + field + ": not whole");
        return found->second;
    }

    GroupDescription described() const
    {
        if (!guardDefined_)
            failWhole("no #ifndef NAME" + std::string(guardSuffix) + " and #define of it: not whole");
        GroupDescription d;
        d.kind = kind_;
        d.prefix = prefix_;
        d.withData = withData_;
        if (kind_ == DescribedKind::background) {
            d.widthCells = valueOf("WIDTH_CELLS");
            d.heightCells = valueOf("HEIGHT_CELLS");
            const std::uint64_t blocks = valueOf("SCREEN_BLOCKS");
            if (blocks > 1)
                failWhole(macroPrefix(prefix_) + "_SCREEN_BLOCKS is " + std::to_string(blocks) + ", not 0 or 1");
            d.screenBlocks = blocks == 1;
        } else {
            d.frameCount = valueOf("FRAME_COUNT");
            d.frameWidth = valueOf("FRAME_WIDTH_PIXELS");
            d.frameHeight = valueOf("FRAME_HEIGHT_PIXELS");
        }
        d.tileBase = valueOf("TILE_BASE");
        d.tileCount = valueOf("TILE_COUNT");
        d.paletteBase = valueOf("PALETTE_BASE");
        d.paletteCount = valueOf("PALETTE_COUNT");
        const std::uint64_t mode = valueOf("DISPLAY_MODE");
        if (mode != displayModeOf(true) && mode != displayModeOf(false))
            failWhole(macroPrefix(prefix_) + "_DISPLAY_MODE is " + hexadecimalText(mode, 2) +
                      ", not 0xE0 (packed) or 0xC0 (planar)");
        d.planar = mode == displayModeOf(true);
        const auto parts = describedParts(kind_);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string part = macroPrefix(parts[i].symbol);
            d.files[i].bytes = valueOf(part + "_BYTES");
            const std::uint64_t crc = valueOf(part + "_CRC32");
            if (crc > 0xFFFFFFFFu)
                failWhole(macroPrefix(prefix_) + "_" + part + "_CRC32 is more than 32 bits");
            d.files[i].crc32 = static_cast<std::uint32_t>(crc);
        }
        // Every value read is one of the kind's, and no more.
        const std::vector<DescribedField> fields = describedFields(d);
        for (const auto& read : values_)
            if (std::none_of(fields.begin(), fields.end(), [&](const DescribedField& f) { return f.name == read.first; }))
                failWhole(macroPrefix(prefix_) + "_" + read.first + " is not a value of a " + kindText(kind_) +
                          "'s description");
        return d;
    }

    void bound(bool holds, const std::string& what) const
    {
        if (!holds)
            failWhole(what + ": not what a conversion writes");
    }

    void checkBounds(const GroupDescription& d) const
    {
        const std::string m = macroPrefix(prefix_) + "_";
        if (d.kind == DescribedKind::background) {
            bound(d.widthCells >= 1 && d.widthCells <= largestWidth, m + "WIDTH_CELLS " + std::to_string(d.widthCells));
            bound(d.heightCells >= 1 && d.heightCells <= usableMapBytes / bytesPerWord / d.widthCells,
                  m + "HEIGHT_CELLS " + std::to_string(d.heightCells));
            bound(d.files[0].bytes == std::uintmax_t{d.widthCells} * d.heightCells * bytesPerWord,
                  m + "MAP_BYTES " + std::to_string(d.files[0].bytes) + " for " + std::to_string(d.widthCells) +
                      " x " + std::to_string(d.heightCells) + " cells");
            bound(!d.screenBlocks || (d.widthCells % blockSide == 0 && d.heightCells % blockSide == 0),
                  m + "SCREEN_BLOCKS 1 for " + std::to_string(d.widthCells) + " x " + std::to_string(d.heightCells) +
                      " cells");
            bound(d.tileBase < backgroundTiles && d.tileCount <= backgroundTiles - d.tileBase,
                  m + "TILE_COUNT " + std::to_string(d.tileCount) + " from " + m + "TILE_BASE " +
                      std::to_string(d.tileBase));
            bound(d.paletteBase < backgroundPalettes && d.paletteCount <= backgroundPalettes - d.paletteBase,
                  m + "PALETTE_COUNT " + std::to_string(d.paletteCount) + " from " + m + "PALETTE_BASE " +
                      std::to_string(d.paletteBase));
        } else {
            const bool frames = d.frameCount != 0;
            bound(frames ? d.frameWidth >= 8 && d.frameWidth <= 64 && d.frameHeight >= 8 && d.frameHeight <= 64
                         : d.frameWidth == 0 && d.frameHeight == 0,
                  m + "FRAME_WIDTH_PIXELS " + std::to_string(d.frameWidth) + " and " + m + "FRAME_HEIGHT_PIXELS " +
                      std::to_string(d.frameHeight));
            bound(d.frameCount <= mostSheetTiles, m + "FRAME_COUNT " + std::to_string(d.frameCount));
            bound(d.tileBase < spriteTiles && d.tileCount <= mostSheetTiles,
                  m + "TILE_COUNT " + std::to_string(d.tileCount) + " from " + m + "TILE_BASE " +
                      std::to_string(d.tileBase));
            bound(d.paletteBase >= firstSpritePalette && d.paletteBase < backgroundPalettes &&
                      d.paletteCount <= backgroundPalettes - d.paletteBase,
                  m + "PALETTE_COUNT " + std::to_string(d.paletteCount) + " from " + m + "PALETTE_BASE " +
                      std::to_string(d.paletteBase));
            bound(d.files[2].bytes <= largestTableBytes, m + "TABLE_BYTES " + std::to_string(d.files[2].bytes));
        }
        const std::size_t tilesAt = d.kind == DescribedKind::background ? 1 : 0;
        // A background's last palette may be begun only, and one at 16 followed by colours past
        // every palette (converted whole, as tileport converts them).
        const std::uintmax_t paletteFileBytes = d.files[tilesAt + 1].bytes;
        const std::uintmax_t counted = std::uintmax_t{d.paletteCount} * paletteBytes;
        const bool begun = paletteFileBytes % bytesPerWord == 0 && paletteFileBytes + paletteBytes > counted &&
                           (paletteFileBytes <= counted ||
                            (d.paletteBase == 0 && d.paletteCount == backgroundPalettes &&
                             paletteFileBytes <= largestPaletteFileBytes));
        bound(d.kind == DescribedKind::background ? begun : paletteFileBytes == counted,
              m + "PALETTES_BYTES " + std::to_string(d.files[tilesAt + 1].bytes) + " for " +
                  std::to_string(d.paletteCount) + " palettes");
        bound(d.files[tilesAt].bytes == std::uintmax_t{d.tileCount} * tileBytes,
              m + "TILES_BYTES " + std::to_string(d.files[tilesAt].bytes) + " for " + std::to_string(d.tileCount) +
                  " tiles");
    }

    static constexpr std::string_view guardSuffix = "_TILECONV_H";

    std::string_view text_;
    const std::string& name_;
    std::size_t line_ = 0;
    DescribedKind kind_ = DescribedKind::background;
    std::string guard_;
    std::string prefix_;
    bool guardDefined_ = false;
    bool withData_ = false;
    bool ended_ = false;
    std::map<std::string, std::uint64_t> values_;
};

} // namespace

std::array<DescribedPart, 3> describedParts(DescribedKind kind)
{
    if (kind == DescribedKind::background)
        return {{{"map", ".map"}, {"tiles", ".raw"}, {"palettes", ".pal"}}};
    return {{{"tiles", ".raw"}, {"palettes", ".pal"}, {"table", ".spr"}}};
}

std::string markLine(DescribedKind kind, bool data)
{
    return std::string(writtenMark) + (data ? "the data" : "the description") + " of a WonderSwan Color " +
           kindText(kind) + ", format " + std::to_string(descriptionFormat) + " */";
}

std::string symbolPrefix(std::string_view group)
{
    const std::size_t slash = group.find_last_of("/\\");
    std::string prefix(slash == std::string_view::npos ? group : group.substr(slash + 1));
    for (char& c : prefix) {
        const auto byte = static_cast<unsigned char>(c);
        const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        if (!letter && !(byte >= '0' && byte <= '9') && byte != '_')
            c = '_';
    }
    const auto first = prefix.empty() ? '\0' : prefix.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        prefix = "wsc_" + prefix;
    return prefix;
}

std::string macroPrefix(std::string_view prefix)
{
    std::string macro(prefix);
    for (char& c : macro)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return macro;
}

std::string hexadecimalText(std::uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::vector<DescribedField> describedFields(const GroupDescription& d)
{
    std::vector<DescribedField> fields;
    if (d.kind == DescribedKind::background) {
        fields.push_back({"WIDTH_CELLS", d.widthCells});
        fields.push_back({"HEIGHT_CELLS", d.heightCells});
        fields.push_back({"SCREEN_BLOCKS", d.screenBlocks ? 1u : 0u});
    } else {
        fields.push_back({"FRAME_COUNT", d.frameCount});
        fields.push_back({"FRAME_WIDTH_PIXELS", d.frameWidth});
        fields.push_back({"FRAME_HEIGHT_PIXELS", d.frameHeight});
    }
    fields.push_back({"TILE_BASE", d.tileBase});
    fields.push_back({"TILE_COUNT", d.tileCount});
    fields.push_back({"PALETTE_BASE", d.paletteBase});
    fields.push_back({"PALETTE_COUNT", d.paletteCount});
    fields.push_back({"DISPLAY_MODE", displayModeOf(d.planar), true});
    const auto parts = describedParts(d.kind);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string part = macroPrefix(parts[i].symbol);
        fields.push_back({part + "_BYTES", d.files[i].bytes});
        fields.push_back({part + "_CRC32", d.files[i].crc32, true, true});
    }
    return fields;
}

ReadDescription readDescription(std::string_view text, const std::string& name)
{
    return DescriptionReader(text, name).read();
}

std::string descriptionNameOf(const std::string& group)
{
    return group + ".h";
}

std::optional<GroupDescription> findDescription(const std::string& group)
{
    if (isArraySource(group))
        return std::nullopt;
    const std::string name = descriptionNameOf(group);
    std::optional<std::string> text = startOf(name, largestDescriptionBytes + 1);
    if (!text || !markedAs(*text))
        return std::nullopt;
    if (text->size() > largestDescriptionBytes)
        throw ToolError(name + ": more than the " + std::to_string(largestDescriptionBytes) +
                        " bytes a description is read to");
    ReadDescription read = readDescription(*text, name);
    if (!read.ok())
        throw ToolError(read.error);
    return std::move(read.description);
}

namespace {

// The first of the files (in the description's order; none where a file is not checked) that is
// not what the description says, by its size or its CRC-32.
std::string mismatchOf(const std::array<const LoadedFile*, 3>& loaded, const GroupDescription& description,
                       const std::string& name)
{
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (loaded[i] == nullptr)
            continue;
        const LoadedFile& file = *loaded[i];
        const DescribedFile& said = description.files[i];
        const std::string start = file.name + " is not the file its description " + name + " says: ";
        const char* const why = " (a copy mixed with another's, or written halfway?)";
        if (file.size != said.bytes)
            return start + std::to_string(file.size) + " bytes, not " + std::to_string(said.bytes) + why;
        std::uint32_t crc = crc32(file.bytes);
        // Of a file read only in part (colours past the 16 palettes), the whole is read again: its
        // size is the description's, which is bounded.
        if (file.bytes.size() != file.size) {
            const ReadableFile whole(file.name);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(whole.size(), said.bytes)));
            whole.read(bytes);
            crc = crc32(bytes);
        }
        if (crc != said.crc32)
            return start + "CRC-32 " + hexadecimalText(crc, 8) + ", not " + hexadecimalText(said.crc32, 8) + why;
    }
    return {};
}

[[noreturn]] void contradiction(const std::string& option, const std::string& name, const std::string& says)
{
    throw ToolError(option + " contradicts " + name + ", which says " + says);
}

// What tileconv writes is stored as it is: a described group is never read decompressed.
void refuseCompressed(const SourceOptions& source, const std::string& name)
{
    const CompressedFiles& compressed = source.compressed;
    if (compressed.map || compressed.tiles || compressed.palettes)
        contradiction("--compressed", name, "files stored as they are");
}

// The tiles' layout and the bases the description says, in place of those the command line left
// out; those it gave must be the description's.
GroupFormat storageWithDescription(const GroupFormat& given, const SourceOptions& source, const GroupDescription& d,
                                   const std::string& name)
{
    const auto tilesText = [](bool planar) {
        return planar ? std::string("planar tiles (display mode 0xC0)") : std::string("packed tiles (display mode 0xE0)");
    };
    if (source.tilesGiven && given.planar != d.planar)
        contradiction(std::string("--tiles ") + (given.planar ? "planar" : "packed"), name, tilesText(d.planar));
    if (source.tileBaseGiven && given.tileBase != d.tileBase)
        contradiction("--tile-base " + std::to_string(given.tileBase), name, "tile base " + std::to_string(d.tileBase));
    if (source.paletteBaseGiven && given.paletteBase != d.paletteBase)
        contradiction("--palette-base " + std::to_string(given.paletteBase), name,
                      "palette base " + std::to_string(d.paletteBase));
    GroupFormat read = given;
    read.planar = d.planar;
    read.tileBase = d.tileBase;
    read.paletteBase = d.paletteBase;
    return read;
}

} // namespace

std::string describedMismatch(const GroupFiles& files, const GroupDescription& description, const std::string& name)
{
    return mismatchOf(description.kind == DescribedKind::background
                          ? std::array<const LoadedFile*, 3>{&files.map, &files.tiles, &files.palettes}
                          : std::array<const LoadedFile*, 3>{&files.tiles, &files.palettes, nullptr},
                      description, name);
}

std::string describedSheetMismatch(const LoadedFile& tiles, const LoadedFile& palettes, const LoadedFile& table,
                                   const GroupDescription& description, const std::string& name)
{
    return mismatchOf({&tiles, &palettes, &table}, description, name);
}

ReadFormat formatWithDescription(const ReadFormat& given, const SourceOptions& source,
                                 const GroupDescription& d, const std::string& name)
{
    if (d.kind != DescribedKind::background)
        throw ToolError(name + " describes a WonderSwan Color sprite sheet, not a background");
    if (given.format.layout != Layout::wsc)
        contradiction("--layout gba", name, "WonderSwan Color files");
    refuseCompressed(source, name);
    const std::string size = "a map of " + std::to_string(d.widthCells) + " x " + std::to_string(d.heightCells) +
                             " cells";
    if (source.widthGiven && given.shape.widthCells != d.widthCells)
        contradiction("--width " + std::to_string(given.shape.widthCells), name, size);
    if (source.blocksGiven && !d.screenBlocks)
        contradiction("--blocks", name, size + " in rows");
    ReadFormat read = given;
    read.format = storageWithDescription(given.format, source, d, name);
    read.shape.widthCells = d.widthCells;
    read.shape.screenBlocks = d.screenBlocks;
    read.shape.widthGiven = true;
    return read;
}

GroupFormat sheetFormatWithDescription(const GroupFormat& given, const SourceOptions& source,
                                       const GroupDescription& d, const std::string& name)
{
    if (d.kind != DescribedKind::spriteSheet)
        throw ToolError(name + " describes a WonderSwan Color background, not a sprite sheet");
    refuseCompressed(source, name);
    return storageWithDescription(given, source, d, name);
}

DescribedGroup readDescribed(const std::string& group, const GroupFiles& files, const ReadFormat& given,
                             const SourceOptions& source)
{
    DescribedGroup described{findDescription(group), descriptionNameOf(group), {}, given};
    if (!described.description)
        return described;
    described.read = formatWithDescription(given, source, *described.description, described.name);
    described.mismatch = describedMismatch(files, *described.description, described.name);
    return described;
}

ReadFormat describedFormat(const std::string& group, const GroupFiles& files, const ReadFormat& given,
                           const SourceOptions& source)
{
    DescribedGroup described = readDescribed(group, files, given, source);
    if (!described.mismatch.empty())
        throw ToolError(described.mismatch);
    return described.read;
}

void refuseDescribedAsGba(const std::string& group, const std::string& what)
{
    if (findDescription(group))
        throw ToolError(what + " contradicts " + descriptionNameOf(group) + ", which says WonderSwan Color files");
}

namespace {

// A ToolError when the file is one tileconv wrote: itself marked, or, named as one of a group's
// files (GROUP.map), beside the group's description.
void refuseWrittenFile(const std::string& file)
{
    if (const std::optional<std::string> start = startOf(file, markBytes))
        if (const std::optional<std::string> what = markedAs(*start))
            throw ToolError(file + " is " + *what + " that tileconv wrote, not a Game Boy Advance source");
    for (const std::string_view suffix : {".map", ".raw", ".pal", ".spr"})
        if (file.size() > suffix.size() && file.ends_with(suffix)) {
            const std::string description = descriptionNameOf(file.substr(0, file.size() - suffix.size()));
            if (const std::optional<std::string> start = startOf(description, markBytes))
                if (const std::optional<std::string> what = markedAs(*start))
                    throw ToolError(file + " is a WonderSwan Color file that tileconv wrote (" + description +
                                    " is " + *what + "), not a Game Boy Advance source");
        }
}

} // namespace

void refuseTileconvOutput(const std::string& group)
{
    if (const std::optional<ArraySourceName> source = arraySourceName(group))
        return refuseWrittenFile(source->file);
    if (const std::optional<std::array<std::string, 3>> files = namedFiles(group)) {
        for (const std::string& named : *files)
            refuseWrittenFile(named);
        return;
    }
    refuseWrittenFile(group);
    const std::string description = descriptionNameOf(group);
    if (const std::optional<std::string> start = startOf(description, markBytes))
        if (const std::optional<std::string> what = markedAs(*start))
            throw ToolError(group + " is a WonderSwan Color group that tileconv wrote (" + description +
                            " is " + *what + "), not a Game Boy Advance source");
}

void refuseTileconvPalette(const std::string& paletteFrom)
{
    refuseWrittenFile(paletteFileName(paletteFrom));
}

} // namespace tileport
