// Arbitrary bytes as a compressed stream and as C and assembler array sources: decoded to the
// declared size or refused at an offset inside the stream; read or refused with a message.
#include "sources/arraySource.hpp"
#include "sources/biosCompression.hpp"
#include "fuzz/check.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace tileport {

namespace {

void readAs(std::string_view text, const std::string& fileName)
{
    try {
        const ArrayBackground background = readArraySource(text, fileName, {});
        check(!background.name.empty());
    } catch (const ArraySourceError& error) {
        check(std::string_view(error.what()).starts_with(fileName));
    }
    try {
        const ByteArray palette = readArrayPalette(text, fileName, {});
        check(palette.label.ends_with("Pal"));
    } catch (const ArraySourceError& error) {
        check(std::string_view(error.what()).starts_with(fileName));
    }
}

} // namespace

} // namespace tileport

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tileport;
    const std::span<const std::uint8_t> stream(data, size);
    const DecodedStream decoded = decodeBiosStream(stream);
    if (decoded.failure) {
        check(decoded.failure->offset <= size);
        check(!decoded.failure->reason.empty());
    } else {
        check(size >= biosHeaderBytes);
        check(decoded.bytes.size() == (data[1] | std::size_t{data[2]} << 8 | std::size_t{data[3]} << 16));
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAs(text, "fuzz.c");
    readAs(text, "fuzz.s");
    return 0;
}
