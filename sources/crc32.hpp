#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tileport {

// CRC-32 as zlib's crc32() and PNG compute it: the reflected polynomial 0xEDB88320, started
// at all ones and inverted at the end, so that any zlib or `crc32` tool checks a file against
// a description.
inline constexpr std::array<std::uint32_t, 256> crc32Table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// The CRC of the bytes after those whose CRC is crc (0 for none), so that a file can be taken
// in parts.
constexpr std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (const std::uint8_t byte : bytes)
        crc = crc32Table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

} // namespace tileport
