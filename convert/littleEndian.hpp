#pragma once

#include <cstddef>
#include <cstdint>

namespace tileport {

// Map and palette files are runs of 16-bit words, low byte first whatever the host.
inline constexpr std::size_t bytesPerWord = 2;

// Word number index of the bytes.
constexpr std::uint16_t readWord(const unsigned char* bytes, std::size_t index)
{
    return static_cast<std::uint16_t>(bytes[bytesPerWord * index] | (bytes[bytesPerWord * index + 1] << 8));
}

constexpr void writeWord(unsigned char* bytes, std::size_t index, std::uint16_t word)
{
    bytes[bytesPerWord * index] = static_cast<unsigned char>(word & 0xFF);
    bytes[bytesPerWord * index + 1] = static_cast<unsigned char>(word >> 8);
}

} // namespace tileport
