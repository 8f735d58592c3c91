#pragma once

#include <cstdint>
#include <cstring>
#include <span>

// Whole-buffer loops with the element conversion inlined, simple enough to vectorize.

template <std::uint8_t (*convertByte)(std::uint8_t)>
void convertBytes(std::span<unsigned char> bytes)
{
    for (unsigned char& byte : bytes)
        byte = convertByte(byte);
}

// Words are little-endian in the files whatever the host; the odd last byte of an
// odd-sized buffer belongs to no word and is left as it is.
template <std::uint16_t (*convertWord)(std::uint16_t)>
void convertWords(std::span<unsigned char> bytes)
{
    unsigned char* const data = bytes.data();
    const std::size_t words = bytes.size() / 2;
    for (std::size_t i = 0; i < words; ++i) {
        const auto word = static_cast<std::uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        const std::uint16_t converted = convertWord(word);
        data[2 * i] = static_cast<unsigned char>(converted & 0xFF);
        data[2 * i + 1] = static_cast<unsigned char>(converted >> 8);
    }
}
