#include "sources/biosCompression.hpp"

#include <cstdio>

namespace tileport {

namespace {

std::string hexByte(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Reads the stream from after its header and writes the decoded bytes, stopping at the first fault.
class Decoder {
public:
    explicit Decoder(std::span<const std::uint8_t> stream)
        : stream_(stream),
          size_(stream[1] | (std::size_t{stream[2]} << 8) | (std::size_t{stream[3]} << 16))
    {
        out_.bytes.reserve(size_);
    }

    [[nodiscard]] bool done() const { return out_.failure || out_.bytes.size() == size_; }
    [[nodiscard]] std::size_t position() const { return next_; }
    [[nodiscard]] std::size_t written() const { return out_.bytes.size(); }

    // The next byte of the stream, or a failure when there is none.
    std::optional<std::uint8_t> take()
    {
        if (next_ >= stream_.size()) {
            fail(stream_.size(), "the data ends early");
            return std::nullopt;
        }
        return stream_[next_++];
    }

    std::optional<std::uint8_t> at(std::size_t offset)
    {
        if (offset >= stream_.size()) {
            fail(stream_.size(), "the data ends early");
            return std::nullopt;
        }
        return stream_[offset];
    }

    void seek(std::size_t offset) { next_ = offset; }

    // Room for count more bytes within the declared size; a failure at `where` when not.
    bool room(std::size_t count, std::size_t where)
    {
        if (out_.bytes.size() + count <= size_)
            return true;
        fail(where, "the data runs past its declared size of " + std::to_string(size_) + " bytes");
        return false;
    }

    void put(std::uint8_t byte) { out_.bytes.push_back(byte); }

    // Copies count bytes from distance back, byte by byte, as a run may overlap what it writes.
    bool copyBack(std::size_t distance, std::size_t count, std::size_t where)
    {
        if (distance > out_.bytes.size()) {
            fail(where, "a copy from " + std::to_string(distance) + " bytes back reaches before the start");
            return false;
        }
        if (!room(count, where))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            out_.bytes.push_back(out_.bytes[out_.bytes.size() - distance]);
        return true;
    }

    void fail(std::size_t where, std::string reason) { out_.failure = DecodeFailure{where, std::move(reason)}; }

    DecodedStream finish() { return std::move(out_); }

private:
    std::span<const std::uint8_t> stream_;
    std::size_t size_;
    std::size_t next_ = biosHeaderBytes;
    DecodedStream out_;
};

void decodeLz77(Decoder& decoder)
{
    while (!decoder.done()) {
        const auto flags = decoder.take();
        for (int bit = 7; flags && bit >= 0 && !decoder.done(); --bit) {
            const std::size_t where = decoder.position();
            const auto first = decoder.take();
            if (!first)
                return;
            if ((*flags >> bit & 1) == 0) {
                if (decoder.room(1, where))
                    decoder.put(*first);
                continue;
            }
            const auto second = decoder.take();
            if (!second)
                return;
            const std::size_t distance = ((std::size_t{*first} & 0x0F) << 8 | *second) + 1;
            if (!decoder.copyBack(distance, (*first >> 4) + 3u, where))
                return;
        }
    }
}

void decodeRunLength(Decoder& decoder)
{
    while (!decoder.done()) {
        const std::size_t where = decoder.position();
        const auto flag = decoder.take();
        if (!flag)
            return;
        if (*flag & 0x80) {
            const auto byte = decoder.take();
            const std::size_t count = (*flag & 0x7Fu) + 3;
            if (!byte || !decoder.room(count, where))
                return;
            for (std::size_t i = 0; i < count; ++i)
                decoder.put(*byte);
            continue;
        }
        const std::size_t count = (*flag & 0x7Fu) + 1;
        if (!decoder.room(count, where))
            return;
        for (std::size_t i = 0; i < count; ++i) {
            const auto byte = decoder.take();
            if (!byte)
                return;
            decoder.put(*byte);
        }
    }
}

// The tree follows the header: its size byte, then nodes of a 6-bit offset to the pair of
// children and two flags saying which child is a leaf; the root is the node after the size.
void decodeHuffman(Decoder& decoder, unsigned symbolBits)
{
    const auto sizeByte = decoder.take();
    if (!sizeByte)
        return;
    const std::size_t treeStart = biosHeaderBytes;
    const std::size_t treeEnd = treeStart + (std::size_t{*sizeByte} + 1) * 2;
    const std::size_t root = treeStart + 1;
    std::size_t node = root;
    bool nodeIsLeaf = false;
    unsigned symbols = 0;
    std::uint8_t pending = 0;
    decoder.seek(treeEnd);
    while (!decoder.done()) {
        const std::size_t where = decoder.position();
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = decoder.take();
            if (!byte)
                return;
            word |= std::uint32_t{*byte} << (8 * i);
        }
        for (int bit = 31; bit >= 0 && !decoder.done(); --bit) {
            const auto value = decoder.at(node);
            if (!value)
                return;
            const std::size_t child = (node & ~std::size_t{1}) + (*value & 0x3Fu) * 2 + 2 + (word >> bit & 1);
            nodeIsLeaf = (*value & (word >> bit & 1 ? 0x40 : 0x80)) != 0;
            if (child >= treeEnd) {
                decoder.fail(node, "a tree node points past the tree");
                return;
            }
            node = child;
            if (!nodeIsLeaf)
                continue;
            const auto symbol = decoder.at(node);
            node = root;
            if (symbolBits == 8) {
                if (decoder.room(1, where))
                    decoder.put(*symbol);
                continue;
            }
            pending = static_cast<std::uint8_t>(pending | (*symbol & 0x0F) << (4 * symbols));
            if (++symbols == 2) {
                if (decoder.room(1, where))
                    decoder.put(pending);
                symbols = 0;
                pending = 0;
            }
        }
    }
}

} // namespace

bool hasBiosHeader(std::span<const std::uint8_t> stream)
{
    if (stream.size() < biosHeaderBytes)
        return false;
    const std::uint8_t type = stream[0];
    return type == lz77Type || type == runLengthType || type == huffman4Type || type == huffman8Type;
}

DecodedStream decodeBiosStream(std::span<const std::uint8_t> stream)
{
    if (stream.size() < biosHeaderBytes)
        return {{}, DecodeFailure{stream.size(), "the data ends early"}};
    if (!hasBiosHeader(stream))
        return {{}, DecodeFailure{0, "no compression of type " + hexByte(stream[0]) +
                                         " (0x10 LZ77, 0x24 or 0x28 Huffman, 0x30 run length)"}};
    Decoder decoder(stream);
    switch (stream[0]) {
    case lz77Type: decodeLz77(decoder); break;
    case runLengthType: decodeRunLength(decoder); break;
    default: decodeHuffman(decoder, stream[0] & 0x0F); break;
    }
    return decoder.finish();
}

} // namespace tileport
