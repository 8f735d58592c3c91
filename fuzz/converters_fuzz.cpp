// Arbitrary file contents through the three whole-buffer conversions.
#include "convert/bufferConversions.hpp"
#include "convert/littleEndian.hpp"
#include "convert/mapEntry.hpp"
#include "convert/paletteColour.hpp"
#include "fuzz/check.hpp"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace tileport {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t wordAt(const Bytes& bytes, std::size_t index)
{
    return readWord(bytes.data(), index);
}

Bytes converted(const Bytes& input, void (*convert)(std::span<unsigned char>))
{
    Bytes output = input;
    convert(output);
    return output;
}

// Same size, odd last byte untouched, and each word converted by itself, low byte first.
void checkWordFile(const Bytes& input, const Bytes& output, std::uint16_t (*convertWord)(std::uint16_t))
{
    check(output.size() == input.size());
    if (input.size() % 2 == 1)
        check(output.back() == input.back());
    for (std::size_t i = 0; i < input.size() / bytesPerWord; ++i)
        check(wordAt(output, i) == convertWord(wordAt(input, i)));
}

} // namespace

} // namespace tileport

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tileport;
    const Bytes input(data, data + size);

    const Bytes tiles = converted(input, convertTileBuffer);
    check(tiles.size() == input.size());
    check(converted(tiles, convertTileBuffer) == input);

    const Bytes map = converted(input, convertMapBuffer);
    checkWordFile(input, map, convertMapEntry);
    std::unordered_map<std::uint16_t, std::uint16_t> sourceOf;
    for (std::size_t i = 0; i < input.size() / bytesPerWord; ++i) {
        const auto [entry, added] = sourceOf.emplace(wordAt(map, i), wordAt(input, i));
        check(added || entry->second == wordAt(input, i));
    }

    const Bytes palette = converted(input, convertPaletteBuffer);
    checkWordFile(input, palette, convertPaletteColour);
    for (std::size_t i = 0; i < palette.size() / bytesPerWord; ++i)
        check((wordAt(palette, i) & 0xF000) == 0);
    return 0;
}
