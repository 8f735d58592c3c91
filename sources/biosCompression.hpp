#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tileport {

// The GBA BIOS's compressed streams: a type byte, then the decoded size in 24 bits, low byte first.
inline constexpr std::size_t biosHeaderBytes = 4;
inline constexpr std::uint8_t lz77Type = 0x10;
inline constexpr std::uint8_t huffman4Type = 0x24;
inline constexpr std::uint8_t huffman8Type = 0x28;
inline constexpr std::uint8_t runLengthType = 0x30;

struct DecodeFailure {
    std::size_t offset = 0; // the byte of the stream where decoding stopped
    std::string reason;
};

struct DecodedStream {
    std::vector<std::uint8_t> bytes;
    std::optional<DecodeFailure> failure;
};

// Whether the stream begins with one of the four headers.
[[nodiscard]] bool hasBiosHeader(std::span<const std::uint8_t> stream);

// The stream's bytes as the BIOS decodes them, or why they cannot be: a stream that ends early,
// writes past its declared size, copies from before its start or is of no type the BIOS knows.
[[nodiscard]] DecodedStream decodeBiosStream(std::span<const std::uint8_t> stream);

} // namespace tileport
