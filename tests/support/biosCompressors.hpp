#pragma once

#include "tests/support/scratchFolder.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

namespace tileport {

// Compressors for the GBA BIOS's formats, written from their definitions, so that the tests can
// make compressed fixtures of any bytes. Each stream is the 4-byte header, then the data.
inline Bytes biosHeader(std::uint8_t type, std::size_t size)
{
    return {type, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
            static_cast<std::uint8_t>(size >> 16)};
}

// Greedy: the longest match of 3 to 18 bytes within 4096 back, else a literal.
inline Bytes lz77Compressed(const Bytes& data)
{
    Bytes out = biosHeader(0x10, data.size());
    std::size_t i = 0;
    while (i < data.size()) {
        const std::size_t flagsAt = out.size();
        out.push_back(0);
        for (int bit = 7; bit >= 0 && i < data.size(); --bit) {
            std::size_t bestLength = 0;
            std::size_t bestDistance = 0;
            for (std::size_t distance = 1; distance <= std::min<std::size_t>(i, 4096); ++distance) {
                std::size_t length = 0;
                while (length < 18 && i + length < data.size() && data[i + length] == data[i + length - distance])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                }
            }
            if (bestLength < 3) {
                out.push_back(data[i++]);
                continue;
            }
            out[flagsAt] = static_cast<std::uint8_t>(out[flagsAt] | 1 << bit);
            out.push_back(static_cast<std::uint8_t>((bestLength - 3) << 4 | (bestDistance - 1) >> 8));
            out.push_back(static_cast<std::uint8_t>(bestDistance - 1));
            i += bestLength;
        }
    }
    return out;
}

// Runs of 3 to 130 equal bytes, and stretches of 1 to 128 others.
inline Bytes runLengthCompressed(const Bytes& data)
{
    Bytes out = biosHeader(0x30, data.size());
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        while (run < 130 && i + run < data.size() && data[i + run] == data[i])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 3)));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        std::size_t stretch = 0;
        while (stretch < 128 && i + stretch < data.size() &&
               !(i + stretch + 2 < data.size() && data[i + stretch] == data[i + stretch + 1] &&
                 data[i + stretch] == data[i + stretch + 2]))
            ++stretch;
        stretch = std::max<std::size_t>(stretch, 1);
        out.push_back(static_cast<std::uint8_t>(stretch - 1));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(i + stretch));
        i += stretch;
    }
    return out;
}

// A balanced tree over the symbols present (up to 128), laid out level by level: node p at
// offset 5 + p of the stream, its children at 6 + 2p and 7 + 2p, so every offset fits 6 bits.
inline Bytes huffmanCompressed(const Bytes& data, unsigned symbolBits)
{
    std::vector<std::uint8_t> symbols;
    for (const std::uint8_t byte : data) {
        if (symbolBits == 8) {
            symbols.push_back(byte);
        } else {
            symbols.push_back(byte & 0x0F);
            symbols.push_back(byte >> 4);
        }
    }
    const std::set<std::uint8_t> present(symbols.begin(), symbols.end());
    std::vector<std::uint8_t> leaves(present.begin(), present.end());
    unsigned depth = 1;
    while ((std::size_t{1} << depth) < leaves.size())
        ++depth;
    if (depth > 7)
        throw std::invalid_argument("the test's Huffman compressor takes at most 128 symbols");
    leaves.resize(std::size_t{1} << depth, leaves.empty() ? 0 : leaves.front());
    Bytes out = biosHeader(symbolBits == 8 ? 0x28 : 0x24, data.size());
    out.push_back(static_cast<std::uint8_t>((1u << depth) - 1));
    const std::size_t internal = (std::size_t{1} << depth) - 1;
    for (std::size_t p = 0; p < internal; ++p)
        out.push_back(static_cast<std::uint8_t>(p / 2 | (2 * p + 1 >= internal ? 0xC0 : 0)));
    out.insert(out.end(), leaves.begin(), leaves.end());
    std::uint32_t word = 0;
    int filled = 0;
    for (const std::uint8_t symbol : symbols) {
        const auto code = static_cast<std::uint32_t>(
            std::find(leaves.begin(), leaves.end(), symbol) - leaves.begin());
        for (int bit = static_cast<int>(depth) - 1; bit >= 0; --bit) {
            word |= (code >> bit & 1) << (31 - filled);
            if (++filled == 32) {
                for (int b = 0; b < 4; ++b)
                    out.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
                word = 0;
                filled = 0;
            }
        }
    }
    if (filled != 0)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    return out;
}

} // namespace tileport
