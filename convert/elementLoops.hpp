#pragma once

#include "convert/littleEndian.hpp"

#include <cstdint>
#include <span>

namespace tileport {

// Whole-buffer loops with the element conversion inlined, simple enough to vectorize.

template <std::uint8_t (*convertByte)(std::uint8_t)>
void convertBytes(std::span<unsigned char> bytes)
{
    for (unsigned char& byte : bytes)
        byte = convertByte(byte);
}

// The odd last byte of an odd-sized buffer belongs to no word and is left as it is.
template <std::uint16_t (*convertWord)(std::uint16_t)>
void convertWords(std::span<unsigned char> bytes)
{
    unsigned char* const data = bytes.data();
    const std::size_t words = bytes.size() / bytesPerWord;
    for (std::size_t i = 0; i < words; ++i)
        writeWord(data, i, convertWord(readWord(data, i)));
}

} // namespace tileport
