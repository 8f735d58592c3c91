#include "sources/arraySource.hpp"

#include "sources/biosCompression.hpp"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <limits>
#include <map>
#include <set>

namespace tileport {

namespace {

enum class Syntax { c, assembler };

// No array is longer than a GBA cartridge: a count of bytes is held to it before any is taken.
constexpr std::size_t largestArrayBytes = std::size_t{32} << 20;

// A comment alone on its line, which may be a line of a header.
struct Comment {
    std::size_t line;
    std::string text; // trimmed
};

struct Token {
    std::string_view text;
    std::size_t line;
};

// A label's array as read, with what its declaration says of its length.
struct FoundArray {
    ByteArray array;
    unsigned width = 1;
    std::optional<std::uint64_t> declaredBytes;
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

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The pieces of one line that are code, or comment: a view of the source where they are one
// piece, as they almost always are, a copy only where a comment splits them.
class Pieces {
public:
    void clear()
    {
        view_ = {};
        joined_.clear();
        split_ = false;
    }

    void add(std::string_view piece)
    {
        if (piece.empty())
            return;
        if (!split_ && view_.empty()) {
            view_ = piece;
            return;
        }
        if (!split_)
            joined_.assign(view_);
        split_ = true;
        joined_ += piece;
    }

    std::string_view text() const { return split_ ? std::string_view(joined_) : view_; }

private:
    std::string_view view_;
    std::string joined_;
    bool split_ = false;
};

// The source a line at a time, its code apart from its comments; a block comment may span lines.
class Lines {
public:
    Lines(std::string_view text, Syntax syntax) : text_(text), syntax_(syntax) {}

    // False past the last line.
    bool next()
    {
        if (start_ > text_.size())
            return false;
        const std::size_t end = std::min(text_.find('\n', start_), text_.size());
        split(text_.substr(start_, end - start_));
        start_ = end + 1;
        ++number_;
        return true;
    }

    std::size_t number() const { return number_; }
    std::string_view code() const { return code_.text(); }
    std::string_view comment() const { return comment_.text(); }

private:
    void split(std::string_view line)
    {
        code_.clear();
        comment_.clear();
        const std::string_view starts = syntax_ == Syntax::assembler ? "/@" : "/";
        std::size_t i = 0;
        while (i < line.size()) {
            if (inBlock_) {
                const std::size_t close = line.find("*/", i);
                comment_.add(line.substr(i, close == std::string_view::npos ? close : close - i));
                if (close == std::string_view::npos)
                    return;
                inBlock_ = false;
                i = close + 2;
                continue;
            }
            std::size_t at = line.find_first_of(starts, i);
            while (at != std::string_view::npos && line[at] == '/' && line.compare(at, 2, "/*") != 0 &&
                   line.compare(at, 2, "//") != 0)
                at = line.find_first_of(starts, at + 1);
            code_.add(line.substr(i, at == std::string_view::npos ? at : at - i));
            if (at == std::string_view::npos)
                return;
            if (line[at] == '@' || line[at + 1] == '/') {
                comment_.add(line.substr(at + (line[at] == '@' ? 1 : 2)));
                return;
            }
            inBlock_ = true;
            i = at + 2;
        }
    }

    std::string_view text_;
    Syntax syntax_;
    std::size_t start_ = 0;
    std::size_t number_ = 0;
    bool inBlock_ = false;
    Pieces code_;
    Pieces comment_;
};

// What an assembler line's directive does to the array under its label.
enum class Directive {
    elements,  // .byte, .hword, .word, .quad and their other spellings
    repeated,  // .space, .skip, .zero, .fill
    included,  // .incbin: another file's bytes
    layout,    // holds no data and ends the array: .align, .section, .global, .size, ...
    unknown,
};

Directive directiveOf(std::string_view name)
{
    static const std::set<std::string_view> layout{
        ".align",   ".balign",   ".balignw",   ".balignl", ".p2align", ".p2alignw",  ".p2alignl",    ".even",
        ".section", ".pushsection", ".popsection", ".previous", ".subsection", ".text", ".data", ".bss",
        ".global",  ".globl",    ".hidden",    ".local",   ".weak",    ".protected", ".internal",    ".extern",
        ".size",    ".type",     ".file",      ".ident",   ".end",     ".syntax",    ".arm",         ".thumb",
        ".code",    ".cpu",      ".arch",      ".fpu",     ".eabi_attribute", ".set", ".equ", ".equiv", ".eqv"};
    if (name == ".space" || name == ".skip" || name == ".zero" || name == ".fill")
        return Directive::repeated;
    if (name == ".incbin")
        return Directive::included;
    return layout.contains(name) ? Directive::layout : Directive::unknown;
}

// The directive's element width in bytes, 0 for one that is not a list of elements.
unsigned dataWidth(std::string_view directive)
{
    if (directive == ".byte" || directive == ".1byte")
        return 1;
    if (directive == ".hword" || directive == ".short" || directive == ".2byte" || directive == ".half")
        return 2;
    if (directive == ".word" || directive == ".int" || directive == ".long" || directive == ".4byte")
        return 4;
    if (directive == ".quad" || directive == ".8byte")
        return 8;
    return 0;
}

// The operands of a directive, split at its commas, each trimmed.
std::vector<std::string_view> operandsOf(std::string_view operands)
{
    std::vector<std::string_view> split;
    for (std::size_t start = 0; start <= operands.size();) {
        const std::size_t comma = std::min(operands.find(',', start), operands.size());
        split.push_back(trimmed(operands.substr(start, comma - start)));
        start = comma + 1;
    }
    return split;
}

struct Number {
    std::uint64_t value = 0;
    bool tooLarge = false; // past 64 bits
};

// A decimal, hexadecimal (0x) or octal (leading 0) number with C's u and l suffixes.
std::optional<Number> number(std::string_view text)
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
    Number read;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read.value, base);
    if (text.empty() || end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;
    read.tooLarge = error == std::errc::result_out_of_range;
    return read;
}

// A number of at most `bits` bits.
std::optional<std::uint64_t> numberOf(std::string_view text, unsigned bits)
{
    const auto read = number(text);
    if (!read || read->tooLarge || (bits < 64 && read->value >> bits != 0))
        return std::nullopt;
    return read->value;
}

// The width of the C type named by the words before an array's name.
unsigned withTypeWord(unsigned width, std::string_view word)
{
    if (word == "char" || word == "u8" || word == "uint8_t" || word == "s8" || word == "int8_t")
        return 1;
    if (word == "short" || word == "u16" || word == "uint16_t" || word == "s16" || word == "int16_t")
        return 2;
    if (width == 0 && (word == "int" || word == "long" || word == "unsigned" || word == "u32" || word == "uint32_t" ||
                       word == "s32" || word == "int32_t"))
        return 4;
    return width;
}

// What has been seen of a C declaration: enough to know, at its '= {', what array it starts.
struct Declaration {
    std::size_t tokens = 0;
    std::string previous;
    std::size_t previousLine = 0;
    unsigned width = 0; // of the type words before the previous token, until the '['
    bool bracket = false;
    bool named = false; // a name before the '['
    std::string label;
    std::size_t labelLine = 0;
    unsigned labelWidth = 0;
    std::size_t afterBracket = 0;
    std::string length; // the token after the '['
    bool lengthClosed = false; // and a ']' after it
};

// Where the C reader is: between declarations, in a background's array, or passing another's.
enum class CPlace { declarations, elements, skipped };

// Reads the source as it goes, a line and a token at a time, keeping only the arrays and the
// comments that may be a header.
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

    void read()
    {
        Lines lines(text_, syntax_);
        while (lines.next()) {
            const std::string_view comment = trimmed(lines.comment());
            if (!comment.empty() && trimmed(lines.code()).empty())
                comments_.push_back({lines.number(), std::string(comment)});
            if (syntax_ == Syntax::c)
                readCLine(lines.code(), lines.number());
            else
                readAssemblerLine(lines.code(), comment, lines.number());
        }
        if (place_ == CPlace::elements)
            fail(openLine_, cArray_->array.label + " has no closing '}'");
    }

    const std::vector<Comment>& comments() const { return comments_; }
    std::map<std::string, FoundArray>& arrays() { return arrays_; }

private:
    void readCLine(std::string_view line, std::size_t lineNumber)
    {
        if (trimmed(line).starts_with("#"))
            return;
        for (std::size_t i = 0; i < line.size();) {
            if (std::isspace(static_cast<unsigned char>(line[i]))) {
                ++i;
            } else if (isWordCharacter(line[i]) && line[i] != '.') {
                std::size_t j = i;
                while (j < line.size() && isWordCharacter(line[j]) && line[j] != '.')
                    ++j;
                takeC({line.substr(i, j - i), lineNumber});
                i = j;
            } else {
                takeC({line.substr(i, 1), lineNumber});
                ++i;
            }
        }
    }

    void takeC(const Token& token)
    {
        if (place_ == CPlace::elements) {
            takeElement(token);
            return;
        }
        if (place_ == CPlace::skipped) {
            if (token.text == "}")
                endDeclaration(CPlace::declarations);
            return;
        }
        if (depth_ == 0 && token.text == "{" && declaration_.tokens > 0 && declaration_.previous == "=") {
            startCArray(token.line);
        } else if (token.text == "}" || (token.text == ";" && depth_ == 0)) {
            depth_ = std::max(depth_ - (token.text == "}" ? 1 : 0), 0);
            if (depth_ == 0)
                endDeclaration(CPlace::declarations);
            else
                note(token);
        } else {
            if (token.text == "{")
                ++depth_;
            note(token);
        }
    }

    void endDeclaration(CPlace next)
    {
        declaration_ = {};
        place_ = next;
    }

    void note(const Token& token)
    {
        Declaration& seen = declaration_;
        if (!seen.bracket && token.text == "[") {
            seen.bracket = true;
            seen.named = seen.tokens > 0;
            seen.label = seen.previous;
            seen.labelLine = seen.previousLine;
            seen.labelWidth = seen.width;
        } else if (!seen.bracket && seen.tokens > 0) {
            seen.width = withTypeWord(seen.width, seen.previous);
        } else if (seen.bracket && ++seen.afterBracket == 1) {
            seen.length = token.text;
        } else if (seen.bracket && seen.afterBracket == 2) {
            seen.lengthClosed = token.text == "]";
        }
        seen.previous = token.text;
        seen.previousLine = token.line;
        ++seen.tokens;
    }

    // At the '{' of an initialiser: the array it fills, if it is one of a background's.
    void startCArray(std::size_t openLine)
    {
        const Declaration& seen = declaration_;
        if (!seen.bracket || !seen.named || !wanted(seen.label)) {
            place_ = CPlace::skipped;
            return;
        }
        if (seen.labelWidth == 0)
            fail(seen.labelLine, seen.label + " is not an array of unsigned char, short or int");
        FoundArray& found = *startArray(seen.label, seen.labelLine, seen.labelWidth);
        if (seen.lengthClosed) {
            const auto count = numberOf(seen.length, 32);
            if (!count)
                fail(seen.labelLine, "the length of " + seen.label + " is not a number: '" + seen.length + "'");
            found.declaredBytes = *count * seen.labelWidth;
        }
        cArray_ = &found;
        openLine_ = openLine;
        wantNumber_ = true;
        place_ = CPlace::elements;
    }

    void takeElement(const Token& token)
    {
        const std::string& label = cArray_->array.label;
        if (token.text == "}") {
            endDeclaration(CPlace::declarations);
        } else if (!wantNumber_ && token.text == ",") {
            wantNumber_ = true;
        } else if (const auto value = numberOf(token.text, 32); wantNumber_ && value) {
            append(*cArray_, *value, cArray_->width, token);
            wantNumber_ = false;
        } else {
            fail(token.line, "an element of " + label + " is not a number: '" + std::string(token.text) + "'");
        }
    }

    void readAssemblerLine(std::string_view rest, std::string_view comment, std::size_t lineNumber)
    {
        // Labels first, any number of them.
        for (;;) {
            const std::string_view part = trimmed(rest);
            std::size_t j = 0;
            while (j < part.size() && isWordCharacter(part[j]))
                ++j;
            if (j == 0 || j >= part.size() || part[j] != ':')
                break;
            const std::string label(part.substr(0, j));
            rest = rest.substr(rest.find(':') + 1);
            open_ = nullptr;
            openIgnored_ = !wanted(label);
            if (!openIgnored_) {
                open_ = startArray(label, lineNumber, 1);
                if (const auto found = declaredBytes_.find(label); found != declaredBytes_.end())
                    open_->declaredBytes = found->second;
            }
        }
        const std::string_view statement = trimmed(rest);
        if (statement.empty())
            return;
        const std::size_t nameEnd = std::min(statement.find_first_of(" \t"), statement.size());
        const std::string_view directive = statement.substr(0, nameEnd);
        const std::string_view operands = statement.substr(nameEnd);
        const unsigned width = dataWidth(directive);
        const Directive kind = width != 0 ? Directive::elements : directiveOf(directive);
        if (kind == Directive::layout || kind == Directive::unknown) {
            if (kind == Directive::unknown && open_)
                fail(lineNumber, "a line of " + open_->array.label + " is not data that is read: '" +
                                     std::string(statement) + "'");
            open_ = nullptr;
            openIgnored_ = false;
            noteDeclaredSize(directive, operands, comment);
            return;
        }
        if (openIgnored_)
            return;
        if (!open_)
            fail(lineNumber, "data outside an array labelled NAMETiles, NAMEMap or NAMEPal");
        if (kind == Directive::included)
            fail(lineNumber, open_->array.label + " includes the file " + includedName(operands) +
                                 " (.incbin), which is not read through a source: give it as a file of a group");
        if (kind == Directive::repeated) {
            readRepeated(*open_, statement, directive, operands, lineNumber);
            return;
        }
        if (open_->array.bytes.empty())
            open_->width = width;
        for (const std::string_view element : operandsOf(operands)) {
            const auto value = numberOf(element, width == 8 ? 64 : 32);
            if (!value)
                fail(lineNumber, "an element of " + open_->array.label + " is not a number: '" + std::string(element) + "'");
            append(*open_, *value, width, Token{element, lineNumber});
        }
    }

    static std::string includedName(std::string_view operands)
    {
        const std::string_view name = trimmed(operands.substr(0, operands.find(',')));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            return std::string(name.substr(1, name.size() - 2));
        return std::string(name);
    }

    // .space size[, fill], .skip as .space, .zero size, .fill repeat[, size[, value]]: GNU as's
    // meaning, where .fill's value is 4 bytes little-endian and 4 zero bytes, of which each
    // repeat takes the first size (at most 8).
    void readRepeated(FoundArray& found, std::string_view statement, std::string_view directive,
                      std::string_view operands, std::size_t lineNumber)
    {
        const std::vector<std::string_view> given = operandsOf(operands);
        const std::size_t most = directive == ".zero" ? 1 : directive == ".fill" ? 3 : 2;
        std::vector<Number> numbers;
        for (const std::string_view each : given)
            if (const auto read = number(each); read && given.size() <= most)
                numbers.push_back(*read);
            else
                fail(lineNumber, "the " + std::string(directive) + " under " + found.array.label +
                                     " is not of numbers: '" + std::string(statement) + "'");
        const auto value = [&](std::size_t i, unsigned bits) -> std::uint64_t {
            if (i >= numbers.size())
                return 0;
            if (numbers[i].tooLarge || numbers[i].value >> bits != 0)
                fail(lineNumber, "the value of the " + std::string(directive) + " under " + found.array.label +
                                     " does not fit in " + std::to_string(bits) + " bits: '" +
                                     std::string(given[i]) + "'");
            return numbers[i].value;
        };
        const std::uint64_t repeat = numbers[0].tooLarge ? std::numeric_limits<std::uint64_t>::max() : numbers[0].value;
        if (directive != ".fill") {
            const auto fill = static_cast<std::uint8_t>(value(1, 8));
            makeRoom(found, repeat, 1, lineNumber);
            found.array.bytes.insert(found.array.bytes.end(), static_cast<std::size_t>(repeat), fill);
            return;
        }
        const std::uint64_t size = numbers.size() < 2     ? 1
                                   : numbers[1].tooLarge ? 8
                                                         : std::min<std::uint64_t>(numbers[1].value, 8);
        const std::uint64_t pattern = value(2, 32);
        if (size == 0)
            return;
        makeRoom(found, repeat, static_cast<unsigned>(size), lineNumber);
        for (std::uint64_t i = 0; i < repeat; ++i)
            for (unsigned b = 0; b < size; ++b)
                found.array.bytes.push_back(static_cast<std::uint8_t>(pattern >> (8 * b)));
    }

    // A converter writes "@ 992 unsigned chars" after the label's .global: the array's length.
    void noteDeclaredSize(std::string_view directive, std::string_view operands, std::string_view comment)
    {
        if (directive != ".global" && directive != ".globl")
            return;
        const std::string label(trimmed(operands));
        if (!wanted(label) || comment.empty())
            return;
        std::uint64_t count = 0;
        const auto [end, error] = std::from_chars(comment.data(), comment.data() + comment.size(), count);
        if (error != std::errc() || count > largestArrayBytes)
            return;
        const std::string_view unit = trimmed(std::string_view(end, comment.data() + comment.size()));
        const unsigned width = unit == "unsigned chars"    ? 1
                               : unit == "unsigned shorts" ? 2
                               : unit == "unsigned ints"   ? 4
                                                           : 0;
        if (width != 0)
            declaredBytes_[label] = count * width;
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

    // Refuses, before they are taken, `count` elements of `width` bytes more than an array may hold.
    void makeRoom(const FoundArray& found, std::uint64_t count, unsigned width, std::size_t lineNumber) const
    {
        const std::size_t room = largestArrayBytes - found.array.bytes.size();
        if (width != 0 && count > room / width)
            fail(lineNumber, found.array.label + " would hold more than " + std::to_string(largestArrayBytes) +
                                 " bytes, more than a GBA cartridge holds");
    }

    void append(FoundArray& found, std::uint64_t value, unsigned width, const Token& token)
    {
        if (width < 8 && value >> (8 * width) != 0)
            fail(token.line, "an element of " + found.array.label + " does not fit in " + std::to_string(8 * width) +
                                 " bits: '" + std::string(token.text) + "'");
        makeRoom(found, 1, width, token.line);
        for (unsigned i = 0; i < width; ++i)
            found.array.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::string_view text_;
    std::string file_;
    Syntax syntax_;
    std::vector<Comment> comments_;
    std::map<std::string, FoundArray> arrays_;
    // The C reader: where it is, what it has seen of the declaration, the array it fills.
    CPlace place_ = CPlace::declarations;
    int depth_ = 0;
    Declaration declaration_;
    FoundArray* cArray_ = nullptr;
    std::size_t openLine_ = 0;
    bool wantNumber_ = true;
    // The assembler reader: the label whose data the lines are, and the lengths .global lines say.
    FoundArray* open_ = nullptr;
    bool openIgnored_ = false;
    std::map<std::string, std::uint64_t> declaredBytes_;
};

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// "lz77 compressed", but not "not compressed" or "uncompressed": the word itself, not after "not".
bool saysCompressed(std::string_view line)
{
    std::string_view previous;
    for (std::size_t start = 0; start < line.size();) {
        const auto isLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        const auto first = std::find_if(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), isLetter);
        const auto last = std::find_if_not(first, line.end(), isLetter);
        const std::string_view word(first, last);
        if (word == "compressed" && previous != "not" && previous != "non")
            return true;
        previous = word;
        start = static_cast<std::size_t>(last - line.begin());
    }
    return false;
}

// "WxH" as the last word of a line.
std::optional<std::pair<std::size_t, std::size_t>> cellsAtEnd(std::string_view line)
{
    const std::string_view text = trimmed(line);
    const std::string_view word = text.substr(std::min(text.find_last_of(" \t,") + 1, text.size()));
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
        const std::string& text = comment.text;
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

// The names of the labels that end in suffix, the suffix taken off.
std::set<std::string> namesOf(const std::map<std::string, FoundArray>& arrays, std::string_view suffix)
{
    std::set<std::string> names;
    for (const auto& [label, found] : arrays)
        if (endsWith(label, suffix))
            names.insert(label.substr(0, label.size() - suffix.size()));
    return names;
}

// Of the arrays no background owns, the one a background shares: the longest whose name, less
// the "Shared" a converter adds, begins the background's ("level" or "levelShared" for
// "level_a"), else the only one.
std::optional<std::string> sharedOwner(const std::set<std::string>& owners, const std::set<std::string>& backgrounds,
                                       const std::string& name)
{
    std::vector<std::string> unowned;
    for (const std::string& owner : owners)
        if (!backgrounds.contains(owner))
            unowned.push_back(owner);
    std::optional<std::string> best;
    for (const std::string& owner : unowned)
        if ((name.starts_with(owner) ||
             (owner.ends_with("Shared") && name.starts_with(owner.substr(0, owner.size() - 6)))) &&
            (!best || owner.size() > best->size()))
            best = owner;
    if (!best && unowned.size() == 1)
        best = unowned.front();
    return best;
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

std::vector<ArraySet> arraySetsOf(std::string_view text, const std::string& fileName)
{
    Reader reader(text, fileName, endsWith(fileName, ".s") ? Syntax::assembler : Syntax::c);
    reader.read();
    const auto& arrays = reader.arrays();
    const std::set<std::string> maps = namesOf(arrays, "Map");
    const std::set<std::string> tileOwners = namesOf(arrays, "Tiles");
    const std::set<std::string> paletteOwners = namesOf(arrays, "Pal");
    // A background for each map with tiles, its own or a shared set's as readArraySource finds
    // them; a sheet for each tile set no map takes.
    std::set<std::string> taken;
    std::vector<ArraySet> sets;
    for (const std::string& name : maps) {
        const auto tiles = tileOwners.contains(name) ? std::optional<std::string>(name)
                                                     : sharedOwner(tileOwners, maps, name);
        if (!tiles)
            continue;
        taken.insert(*tiles);
        sets.push_back({name, true, paletteOwners.contains(name) || sharedOwner(paletteOwners, maps, name)});
    }
    for (const std::string& name : tileOwners)
        if (!taken.contains(name))
            sets.push_back({name, false, paletteOwners.contains(name)});
    std::sort(sets.begin(), sets.end(), [](const ArraySet& a, const ArraySet& b) { return a.name < b.name; });
    return sets;
}

ArrayBackground readArraySource(std::string_view text, const std::string& fileName, const std::string& chosen,
                                ArraysWanted asked)
{
    Reader reader(text, fileName, endsWith(fileName, ".s") ? Syntax::assembler : Syntax::c);
    reader.read();
    auto& arrays = reader.arrays();
    const std::set<std::string> names = namesOf(arrays, asked.map ? "Map" : "Tiles");
    std::string name = chosen;
    if (name.empty()) {
        if (names.empty())
            throw ArraySourceError(fileName + (asked.map ? ": no arrays labelled NAMETiles, NAMEMap and NAMEPal"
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
    if (!names.contains(name)) {
        std::string list;
        for (const std::string& each : names)
            list += (list.empty() ? "" : ", ") + each;
        throw ArraySourceError(fileName + ": no array labelled " + name + (asked.map ? "Map" : "Tiles") +
                               (names.empty() ? std::string() : ": its backgrounds are " + list));
    }
    const auto blocks = headerBlocks(reader.comments());
    ArrayBackground background;
    background.name = name;
    // A map without a header of its own is described by its shared tile set's.
    const auto tilesOwner = arrays.contains(name + "Tiles")
                                ? std::optional<std::string>(name)
                                : sharedOwner(namesOf(arrays, "Tiles"), names, name);
    if (const auto own = blocks.find(name); own != blocks.end())
        background.header = readHeader(own->second);
    else if (const auto ofTiles = blocks.find(tilesOwner.value_or(name)); ofTiles != blocks.end())
        background.header = readHeader(ofTiles->second);
    else if (const auto shared = blocks.find(""); shared != blocks.end() && names.size() == 1)
        background.header = readHeader(shared->second);
    ArrayHeader& header = background.header;
    ByteArray* parts[] = {&background.tiles, &background.map, &background.palette};
    bool* compressed[] = {&header.tilesCompressed, &header.mapCompressed, &header.paletteCompressed};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!asked.map && parts[i] == &background.map)
            continue;
        auto found = arrays.find(name + std::string(suffixes[i]));
        // A map's tiles or palette may be another label's, shared with other maps.
        if (found == arrays.end() && parts[i] != &background.map)
            if (const auto owner = sharedOwner(namesOf(arrays, suffixes[i]), names, name)) {
                found = arrays.find(*owner + std::string(suffixes[i]));
                if (const auto block = blocks.find(*owner); block != blocks.end()) {
                    const ArrayHeader ownerHeader = readHeader(block->second);
                    *compressed[i] = i == 0 ? ownerHeader.tilesCompressed : ownerHeader.paletteCompressed;
                }
            }
        if (found == arrays.end()) {
            if (parts[i] == &background.palette && !asked.palette)
                continue;
            throw ArraySourceError(fileName + ": no array labelled " + name + std::string(suffixes[i]) +
                                   (parts[i] == &background.palette
                                        ? " (a palette kept elsewhere is given with --palette SOURCE[:NAME] or FILE)"
                                        : ""));
        }
        checkLength(fileName, found->second);
        *parts[i] = std::move(found->second.array);
    }
    decodeFlagged(fileName, background.tiles, header.tilesCompressed);
    if (asked.map)
        decodeFlagged(fileName, background.map, header.mapCompressed);
    decodeFlagged(fileName, background.palette, header.paletteCompressed);
    return background;
}

ByteArray readArrayPalette(std::string_view text, const std::string& fileName, const std::string& chosen)
{
    Reader reader(text, fileName, endsWith(fileName, ".s") ? Syntax::assembler : Syntax::c);
    reader.read();
    auto& arrays = reader.arrays();
    const std::set<std::string> names = namesOf(arrays, "Pal");
    std::string name = chosen;
    if (name.empty()) {
        if (names.size() != 1) {
            std::string list;
            for (const std::string& each : names)
                list += (list.empty() ? "" : ", ") + each + "Pal";
            throw ArraySourceError(names.empty() ? fileName + ": no array labelled NAMEPal"
                                                 : fileName + " holds " + std::to_string(names.size()) +
                                                       " palettes (" + list + "): choose one as " + fileName +
                                                       ":NAME");
        }
        name = *names.begin();
    }
    const auto found = arrays.find(name + "Pal");
    if (found == arrays.end())
        throw ArraySourceError(fileName + ": no array labelled " + name + "Pal");
    checkLength(fileName, found->second);
    ByteArray palette = std::move(found->second.array);
    const auto blocks = headerBlocks(reader.comments());
    if (const auto own = blocks.find(name); own != blocks.end())
        decodeFlagged(fileName, palette, readHeader(own->second).paletteCompressed);
    else if (const auto shared = blocks.find(""); shared != blocks.end() && names.size() == 1)
        decodeFlagged(fileName, palette, readHeader(shared->second).paletteCompressed);
    return palette;
}

} // namespace tileport
