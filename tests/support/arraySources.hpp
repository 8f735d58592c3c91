#pragma once

#include "tests/support/scratchFolder.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace tileport {

// Source files holding a background's arrays, as the usual GBA image converters write them.
enum class SourceSyntax { c, assembler };

struct SourceArray {
    std::string label;
    Bytes bytes;
    unsigned width = 2; // bytes an element, each little-endian
    bool hexadecimal = true;
};

inline std::string elementText(const Bytes& bytes, std::size_t at, unsigned width, bool hexadecimal)
{
    unsigned long value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= static_cast<unsigned long>(bytes.at(at + i)) << (8 * i);
    char text[16];
    if (hexadecimal)
        std::snprintf(text, sizeof text, "0x%0*lX", static_cast<int>(2 * width), value);
    else
        std::snprintf(text, sizeof text, "%lu", value);
    return text;
}

// The header's lines go in a comment block named for the background, as the converter writes it.
inline std::string arraySource(SourceSyntax syntax, const std::string& name, const std::vector<std::string>& header,
                               const std::vector<SourceArray>& arrays)
{
    const std::string comment = syntax == SourceSyntax::c ? "//" : "@";
    std::string text = comment + "{{BLOCK(" + name + ")\n" + comment + "======\n";
    for (const std::string& line : header)
        text += comment + "\t" + line + "\n";
    text += comment + "======\n\n";
    for (const SourceArray& array : arrays) {
        const std::size_t count = array.bytes.size() / array.width;
        if (syntax == SourceSyntax::c) {
            const char* type = array.width == 1 ? "char" : array.width == 2 ? "short" : "int";
            text += "const unsigned " + std::string(type) + " " + array.label + "[" + std::to_string(count) +
                    "] __attribute__((aligned(4)))=\n{\n";
            for (std::size_t i = 0; i < count; ++i)
                text += std::string(i % 8 == 0 ? "\t" : "") +
                        elementText(array.bytes, i * array.width, array.width, array.hexadecimal) + "," +
                        (i % 8 == 7 || i + 1 == count ? "\n" : "");
            text += "};\n\n";
        } else {
            const char* directive = array.width == 1 ? ".byte" : array.width == 2 ? ".hword" : ".word";
            text += "\t.section .rodata\n\t.align\t2\n\t.global " + array.label + "\t\t@ " +
                    std::to_string(array.bytes.size()) + " unsigned chars\n\t.hidden " + array.label + "\n" + array.label + ":";
            for (std::size_t i = 0; i < count; ++i)
                text += std::string(i % 8 == 0 ? "\n\t" + std::string(directive) + " " : ",") +
                        elementText(array.bytes, i * array.width, array.width, array.hexadecimal);
            text += "\n\t.size\t" + array.label + ", .-" + array.label + "\n\n";
        }
    }
    return text + comment + "}}BLOCK(" + name + ")\n";
}

inline Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace tileport
