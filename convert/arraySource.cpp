#include "convert/arraySource.hpp"

#include "convert/biosCompression.hpp"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <map>
#include <set>

namespace tileport {

namespace {

enum class Syntax { c, assembler };

struct Comment {
    std::size_t line;
    std::string text;
    bool alone; // no code on its line
};

struct Token {
    std::string text;
    std::size_t line;
};

// A label's array as read, with what its declaration says of its length.
struct FoundArray {
    ByteArray array;
    unsigned width = 1;
    std::optional<std::size_t> declaredBytes;
};

const std::string_view suffixes[] = {"Tiles", "Map", "Pal"};

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

bool wanted(std::string_view label)
{
    return std::any_of(std::begin(suffixes), std::end(suffixes), [&](auto end) { return endsWith(label, end); });
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.';
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

class Reader {
public:
    Reader(std::string_view text, const std::string& fileName, Syntax syntax)
        : text_(text), file_(fileName), syntax_(syntax)
    {
    }

    [[noreturn]] void fail(std::size_t line, const std::string& reason) const
    {
        throw ArraySourceError(file_ + ":" + std::to_string(line) + ": " + reason);
    }

    // Splits each line into its code and its comments; a block comment may span lines.
    void splitLines()
    {
        bool inBlock = false;
        std::size_t lineNumber = 0;
        std::size_t start = 0;
        while (start <= text_.size()) {
            const std::size_t end = std::min(text_.find('\n', start), text_.size());
            const std::string_view line = text_.substr(start, end - start);
            ++lineNumber;
            std::string code;
            std::string comment;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (inBlock) {
                    if (line.compare(i, 2, "*/") == 0) {
                        inBlock = false;
                        ++i;
                    } else {
                        comment += line[i];
                    }
                } else if (line.compare(i, 2, "/*") == 0) {
                    inBlock = true;
                    ++i;
                } else if (line.compare(i, 2, "//") == 0 || (syntax_ == Syntax::assembler && line[i] == '@')) {
                    comment += line.substr(i + (line[i] == '@' ? 1 : 2));
                    break;
                } else {
                    code += line[i];
                }
            }
            if (!trimmed(comment).empty())
                comments_.push_back({lineNumber, comment, trimmed(code).empty()});
            code_.push_back(std::move(code));
            start = end + 1;
        }
    }

    std::vector<Comment>& comments() { return comments_; }
    std::map<std::string, FoundArray>& arrays() { return arrays_; }
    const std::string& file() const { return file_; }

    void readC()
    {
        std::vector<Token> tokens;
        for (std::size_t n = 0; n < code_.size(); ++n) {
            const std::string& line = code_[n];
            if (trimmed(line).starts_with("#"))
                continue;
            for (std::size_t i = 0; i < line.size();) {
                if (std::isspace(static_cast<unsigned char>(line[i]))) {
                    ++i;
                } else if (isWordCharacter(line[i]) && line[i] != '.') {
                    std::size_t j = i;
                    while (j < line.size() && isWordCharacter(line[j]) && line[j] != '.')
                        ++j;
                    tokens.push_back({line.substr(i, j - i), n + 1});
                    i = j;
                } else {
                    tokens.push_back({std::string(1, line[i]), n + 1});
                    ++i;
                }
            }
        }
        std::size_t statement = 0;
        int depth = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const std::string& token = tokens[i].text;
            if (depth == 0 && token == "{" && i > statement && tokens[i - 1].text == "=") {
                i = readCArray(tokens, statement, i);
                statement = i + 1;
            } else if (token == "{") {
                ++depth;
            } else if (token == "}") {
                depth = std::max(depth - 1, 0);
                if (depth == 0)
                    statement = i + 1;
            } else if (token == ";" && depth == 0) {
                statement = i + 1;
            }
        }
    }

    void readAssembler()
    {
        FoundArray* open = nullptr;
        bool openIgnored = false;
        std::map<std::string, std::size_t> declaredBytes;
        for (std::size_t n = 0; n < code_.size(); ++n) {
            const std::size_t lineNumber = n + 1;
            std::string_view rest = code_[n];
            // Labels first, any number of them.
            for (;;) {
                const std::string part = trimmed(rest);
                std::size_t j = 0;
                while (j < part.size() && isWordCharacter(part[j]))
                    ++j;
                if (j == 0 || j >= part.size() || part[j] != ':')
                    break;
                const std::string label = part.substr(0, j);
                rest = rest.substr(rest.find(':') + 1);
                open = nullptr;
                openIgnored = !wanted(label);
                if (!openIgnored) {
                    open = startArray(label, lineNumber, 1);
                    if (const auto found = declaredBytes.find(label); found != declaredBytes.end())
                        open->declaredBytes = found->second;
                }
            }
            const std::string statement = trimmed(rest);
            if (statement.empty())
                continue;
            const std::size_t nameEnd = std::min(statement.find_first_of(" \t"), statement.size());
            const std::string directive = statement.substr(0, nameEnd);
            const unsigned width = dataWidth(directive);
            if (width == 0) {
                open = nullptr;
                openIgnored = false;
                noteDeclaredSize(directive, statement.substr(nameEnd), lineNumber, declaredBytes);
                continue;
            }
            if (openIgnored)
                continue;
            if (!open)
                fail(lineNumber, "data outside an array labelled NAMETiles, NAMEMap or NAMEPal");
            if (open->array.bytes.empty())
                open->width = width;
            readElements(*open, statement.substr(nameEnd), width, lineNumber);
        }
    }

private:
    // The directive's element width in bytes, 0 for one that holds no data.
    static unsigned dataWidth(std::string_view directive)
    {
        if (directive == ".byte" || directive == ".1byte")
            return 1;
        if (directive == ".hword" || directive == ".short" || directive == ".2byte" || directive == ".half")
            return 2;
        if (directive == ".word" || directive == ".int" || directive == ".long" || directive == ".4byte")
            return 4;
        return 0;
    }

    // A converter writes "@ 992 unsigned chars" after the label's .global: the array's length.
    void noteDeclaredSize(std::string_view directive, std::string_view operands, std::size_t lineNumber,
                          std::map<std::string, std::size_t>& declared) const
    {
        if (directive != ".global" && directive != ".globl")
            return;
        const std::string label = trimmed(operands);
        const auto comment = std::find_if(comments_.begin(), comments_.end(),
                                          [&](const Comment& c) { return c.line == lineNumber; });
        if (!wanted(label) || comment == comments_.end())
            return;
        const std::string text = trimmed(comment->text);
        std::size_t count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc())
            return;
        const std::string unit = trimmed(std::string_view(end, text.data() + text.size()));
        const unsigned width = unit == "unsigned chars"    ? 1
                               : unit == "unsigned shorts" ? 2
                               : unit == "unsigned ints"   ? 4
                                                           : 0;
        if (width != 0)
            declared[label] = count * width;
    }

    FoundArray* startArray(const std::string& label, std::size_t lineNumber, unsigned width)
    {
        const auto [entry, added] = arrays_.try_emplace(label);
        if (!added)
            fail(lineNumber, label + " is defined twice (first at line " + std::to_string(entry->second.array.line) + ")");
        entry->second.array.label = label;
        entry->second.array.line = lineNumber;
        entry->second.width = width;
        return &entry->second;
    }

    static unsigned cTypeWidth(const std::vector<Token>& tokens, std::size_t from, std::size_t to)
    {
        unsigned width = 0;
        for (std::size_t i = from; i < to; ++i) {
            const std::string& word = tokens[i].text;
            if (word == "char" || word == "u8" || word == "uint8_t" || word == "s8" || word == "int8_t")
                width = 1;
            else if (word == "short" || word == "u16" || word == "uint16_t" || word == "s16" || word == "int16_t")
                width = 2;
            else if (width == 0 && (word == "int" || word == "long" || word == "unsigned" || word == "u32" ||
                                    word == "uint32_t" || word == "s32" || word == "int32_t"))
                width = 4;
        }
        return width;
    }

    // tokens[open] is the '{' of an initialiser whose declaration starts at `from`; returns the
    // index of its closing '}'.
    std::size_t readCArray(const std::vector<Token>& tokens, std::size_t from, std::size_t open)
    {
        std::size_t bracket = from;
        while (bracket < open && tokens[bracket].text != "[")
            ++bracket;
        std::size_t close = open + 1;
        while (close < tokens.size() && tokens[close].text != "}")
            ++close;
        if (bracket == open || bracket == from)
            return close;
        const std::string& label = tokens[bracket - 1].text;
        if (!wanted(label))
            return close;
        const std::size_t lineNumber = tokens[bracket - 1].line;
        if (close == tokens.size())
            fail(tokens[open].line, label + " has no closing '}'");
        const unsigned width = cTypeWidth(tokens, from, bracket - 1);
        if (width == 0)
            fail(lineNumber, label + " is not an array of unsigned char, short or int");
        FoundArray& found = *startArray(label, lineNumber, width);
        if (bracket + 2 < open && tokens[bracket + 2].text == "]") {
            const auto count = number(tokens[bracket + 1].text);
            if (!count)
                fail(lineNumber, "the length of " + label + " is not a number: '" + tokens[bracket + 1].text + "'");
            found.declaredBytes = static_cast<std::size_t>(*count) * width;
        }
        bool wantNumber = true;
        for (std::size_t i = open + 1; i < close; ++i) {
            const Token& token = tokens[i];
            if (!wantNumber && token.text == ",") {
                wantNumber = true;
                continue;
            }
            if (wantNumber)
                if (const auto value = number(token.text)) {
                    append(found, *value, width, label, token);
                    wantNumber = false;
                    continue;
                }
            fail(token.line, "an element of " + label + " is not a number: '" + token.text + "'");
        }
        return close;
    }

    void readElements(FoundArray& found, std::string_view operands, unsigned width, std::size_t lineNumber)
    {
        std::size_t start = 0;
        while (start <= operands.size()) {
            const std::size_t comma = std::min(operands.find(',', start), operands.size());
            const std::string element = trimmed(operands.substr(start, comma - start));
            const auto value = number(element);
            if (!value)
                fail(lineNumber, "an element of " + found.array.label + " is not a number: '" + element + "'");
            append(found, *value, width, found.array.label, Token{element, lineNumber});
            start = comma + 1;
        }
    }

    void append(FoundArray& found, std::uint64_t value, unsigned width, const std::string& label, const Token& token)
    {
        if (width < 8 && value >> (8 * width) != 0)
            fail(token.line, "an element of " + label + " does not fit in " + std::to_string(8 * width) +
                                 " bits: '" + token.text + "'");
        for (unsigned i = 0; i < width; ++i)
            found.array.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    // A decimal, hexadecimal (0x) or octal (leading 0) number with C's u and l suffixes.
    static std::optional<std::uint64_t> number(std::string_view text)
    {
        while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
            text.remove_suffix(1);
        int base = 10;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        } else if (text.size() > 1 && text[0] == '0') {
            base = 8;
            text.remove_prefix(1);
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFu)
            return std::nullopt;
        return value;
    }

    std::string_view text_;
    std::string file_;
    Syntax syntax_;
    std::vector<std::string> code_;
    std::vector<Comment> comments_;
    std::map<std::string, FoundArray> arrays_;
};

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool saysCompressed(std::string_view line)
{
    return contains(line, "compressed") && !contains(line, "not compressed");
}

// "WxH" as the last word of a line.
std::optional<std::pair<std::size_t, std::size_t>> cellsAtEnd(std::string_view line)
{
    const std::string text = trimmed(line);
    const std::string word = text.substr(std::min(text.find_last_of(" \t,") + 1, text.size()));
    const std::size_t x = word.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    std::size_t width = 0;
    std::size_t height = 0;
    const auto [widthEnd, widthError] = std::from_chars(word.data(), word.data() + x, width);
    const auto [heightEnd, heightError] = std::from_chars(word.data() + x + 1, word.data() + word.size(), height);
    if (widthError != std::errc() || heightError != std::errc() || widthEnd != word.data() + x ||
        heightEnd != word.data() + word.size() || width == 0 || height == 0)
        return std::nullopt;
    return std::pair{width, height};
}

// "brin, 512x256@4," : the bit depth after the picture's size.
std::optional<unsigned> bitsOf(std::string_view line)
{
    const std::size_t at = line.find('@');
    if (at == std::string_view::npos || at == 0 || !std::isdigit(static_cast<unsigned char>(line[at - 1])) ||
        !contains(line.substr(0, at), "x"))
        return std::nullopt;
    unsigned bits = 0;
    const auto [end, error] = std::from_chars(line.data() + at + 1, line.data() + line.size(), bits);
    if (error != std::errc() || end == line.data() + at + 1)
        return std::nullopt;
    return bits;
}

// The header lines of each block ("" for those outside any), markers and rules left out.
std::map<std::string, std::vector<std::string>> headerBlocks(const std::vector<Comment>& comments)
{
    std::map<std::string, std::vector<std::string>> blocks;
    std::string block;
    for (const Comment& comment : comments) {
        const std::string text = trimmed(comment.text);
        if (!comment.alone)
            continue;
        if (const auto start = text.find("{{BLOCK("); start != std::string::npos) {
            block = text.substr(start + 8, text.find(')', start) - start - 8);
            continue;
        }
        if (contains(text, "}}BLOCK(")) {
            block.clear();
            continue;
        }
        if (text.find_first_not_of("=-*") == std::string::npos)
            continue;
        blocks[block].push_back(text);
    }
    return blocks;
}

ArrayHeader readHeader(const std::vector<std::string>& lines)
{
    ArrayHeader header;
    for (const std::string& line : lines) {
        header.lines.push_back(line);
        if (!header.bits)
            header.bits = bitsOf(line);
        if (!line.starts_with("+"))
            continue;
        const bool compressed = saysCompressed(line);
        if (contains(line, "regular map") || contains(line, "affine map")) {
            header.map = contains(line, "affine map")     ? ArrayHeader::MapKind::affine
                         : contains(line, "(in SBBs)") ? ArrayHeader::MapKind::screenBlocks
                                                       : ArrayHeader::MapKind::flat;
            header.mapCompressed = compressed;
            if (const auto cells = cellsAtEnd(line)) {
                header.widthCells = cells->first;
                header.heightCells = cells->second;
            }
        } else if (contains(line, " tile")) {
            header.tilesCompressed = compressed;
        } else if (contains(line, "palette")) {
            header.paletteCompressed = compressed;
        }
    }
    return header;
}

void checkLength(const std::string& file, const FoundArray& found)
{
    if (found.declaredBytes && *found.declaredBytes != found.array.bytes.size())
        throw ArraySourceError(file + ":" + std::to_string(found.array.line) + ": " + found.array.label + " holds " +
                               std::to_string(found.array.bytes.size() / found.width) + " elements but says " +
                               std::to_string(*found.declaredBytes / found.width));
}

// The array as the BIOS decodes it, where the header says it is compressed.
void decodeFlagged(const std::string& file, ByteArray& array, bool compressed)
{
    if (!compressed)
        return;
    DecodedStream decoded = decodeBiosStream(array.bytes);
    if (decoded.failure)
        throw ArraySourceError(file + ":" + std::to_string(array.line) + ": cannot decode " + array.label +
                               " at byte " + std::to_string(decoded.failure->offset) + ": " + decoded.failure->reason);
    array.bytes = std::move(decoded.bytes);
}

} // namespace

std::optional<ArraySourceName> arraySourceName(std::string_view operand)
{
    for (const std::string_view extension : {".c:", ".h:", ".s:"}) {
        const std::size_t at = operand.rfind(extension);
        if (at != std::string_view::npos && at > 0 && at + 3 < operand.size() &&
            operand.find_first_of("/\\", at) == std::string_view::npos)
            return ArraySourceName{std::string(operand.substr(0, at + 2)), std::string(operand.substr(at + 3))};
    }
    if (endsWith(operand, ".c") || endsWith(operand, ".h") || endsWith(operand, ".s"))
        return ArraySourceName{std::string(operand), {}};
    return std::nullopt;
}

ArrayBackground readArraySource(std::string_view text, const std::string& fileName, const std::string& chosen,
                                bool withMap)
{
    Reader reader(text, fileName, endsWith(fileName, ".s") ? Syntax::assembler : Syntax::c);
    reader.splitLines();
    if (endsWith(fileName, ".s"))
        reader.readAssembler();
    else
        reader.readC();
    auto& arrays = reader.arrays();
    std::set<std::string> names;
    for (const auto& [label, found] : arrays)
        for (const std::string_view end : suffixes)
            if (endsWith(label, end))
                names.insert(label.substr(0, label.size() - end.size()));
    std::string name = chosen;
    if (name.empty()) {
        if (names.empty())
            throw ArraySourceError(fileName + (withMap ? ": no arrays labelled NAMETiles, NAMEMap and NAMEPal"
                                                       : ": no arrays labelled NAMETiles and NAMEPal"));
        if (names.size() > 1) {
            std::string list;
            for (const std::string& each : names)
                list += (list.empty() ? "" : ", ") + each;
            throw ArraySourceError(fileName + " holds " + std::to_string(names.size()) + " backgrounds (" + list +
                                   "): choose one as " + fileName + ":NAME");
        }
        name = *names.begin();
    }
    ArrayBackground background;
    background.name = name;
    ByteArray* parts[] = {&background.tiles, &background.map, &background.palette};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!withMap && parts[i] == &background.map)
            continue;
        const auto found = arrays.find(name + std::string(suffixes[i]));
        if (found == arrays.end())
            throw ArraySourceError(fileName + ": no array labelled " + name + std::string(suffixes[i]));
        checkLength(fileName, found->second);
        *parts[i] = std::move(found->second.array);
    }
    const auto blocks = headerBlocks(reader.comments());
    const auto own = blocks.find(name);
    const auto shared = blocks.find("");
    if (own != blocks.end())
        background.header = readHeader(own->second);
    else if (shared != blocks.end() && names.size() == 1)
        background.header = readHeader(shared->second);
    decodeFlagged(fileName, background.tiles, background.header.tilesCompressed);
    if (withMap)
        decodeFlagged(fileName, background.map, background.header.mapCompressed);
    decodeFlagged(fileName, background.palette, background.header.paletteCompressed);
    return background;
}

} // namespace tileport
