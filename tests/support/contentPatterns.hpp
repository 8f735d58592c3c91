#pragma once

#include "tests/support/converterKinds.hpp"
#include "tests/support/scratchFolder.hpp"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>

namespace tileport {

// Bytes that vary from one to the next, so that every conversion changes most of them.
inline Bytes variedBytes(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131) >> 3);
    return bytes;
}

// A short map of tile numbers, flips and palette numbers, and what one run makes of it.
inline const Bytes sampleMap = wordBytes({0x1000, 0x2C05, 0x3A7F});
inline const Bytes sampleMapConverted = wordBytes({0x0200, 0xC405, 0xA67F});

// What one run of the converter makes of the bytes.
inline Bytes convertedBy(const ConverterKind& kind, Bytes bytes)
{
    kind.convert(bytes);
    return bytes;
}

// Large enough that reading it takes a while, so that a test can act while the tool reads.
constexpr std::size_t slowFileSize = std::size_t{64} << 20;

// Compares without printing the bytes, which for a large file would flood the report.
inline ::testing::AssertionResult holdsBytes(const std::filesystem::path& file, const Bytes& expected)
{
    const Bytes found = readFile(file);
    if (found == expected)
        return ::testing::AssertionSuccess();
    if (found.size() != expected.size())
        return ::testing::AssertionFailure()
               << file << " holds " << found.size() << " bytes, not " << expected.size();
    const auto differ = std::mismatch(found.begin(), found.end(), expected.begin());
    return ::testing::AssertionFailure() << file << " differs first at byte " << (differ.first - found.begin());
}

} // namespace tileport
