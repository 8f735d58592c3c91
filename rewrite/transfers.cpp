#include "rewrite/transfers.hpp"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tileport {

namespace {

// Linux moves at most about 2 GiB per call, Windows 4 GiB; larger files take several.
constexpr std::size_t largestTransfer = std::size_t{1} << 30;
// Writes go in pieces: given one large write, Linux takes it into large page-cache pages, and
// clearing those as they are allocated took two thirds of a 256 MiB rewrite (perf); given this
// size, a twentieth.
constexpr std::size_t writePiece = std::size_t{256} << 10;

template <typename Transfer>
platform::Answer transferAll(std::size_t size, std::size_t largest, Transfer transfer)
{
    std::size_t done = 0;
    while (done < size) {
        std::size_t moved = 0;
        const platform::Answer answer = transfer(done, std::min(size - done, largest), moved);
        if (answer.step == platform::Step::interrupted)
            continue;
        if (!answer.ok())
            return {answer.step, answer.error != 0 ? answer.error : EIO};
        if (moved == 0)
            return {platform::Step::failed, EIO};
        done += moved;
    }
    return platform::answered;
}

} // namespace

platform::Answer readExactly(platform::Native fd, unsigned char* data, std::size_t size)
{
    return transferAll(size, largestTransfer, [&](std::size_t done, std::size_t part, std::size_t& moved) {
        return platform::readSome(fd, data + done, part, moved);
    });
}

platform::Answer readExactlyAt(platform::Native fd, unsigned char* data, std::size_t size, std::int64_t offset)
{
    return transferAll(size, largestTransfer, [&](std::size_t done, std::size_t part, std::size_t& moved) {
        return platform::readSomeAt(fd, data + done, part, offset + static_cast<std::int64_t>(done), moved);
    });
}

platform::Answer writeAll(platform::Native fd, const unsigned char* data, std::size_t size)
{
    return transferAll(size, writePiece, [&](std::size_t done, std::size_t part, std::size_t& moved) {
        return platform::writeSome(fd, data + done, part, moved);
    });
}

platform::Answer writeAllAt(platform::Native fd, const unsigned char* data, std::size_t size, std::int64_t offset)
{
    return transferAll(size, writePiece, [&](std::size_t done, std::size_t part, std::size_t& moved) {
        return platform::writeSomeAt(fd, data + done, part, offset + static_cast<std::int64_t>(done), moved);
    });
}

bool startsWith(platform::Native fd, std::span<const unsigned char> content)
{
    std::vector<unsigned char> piece(std::min(content.size(), std::size_t{1} << 16));
    for (std::size_t offset = 0; offset < content.size(); offset += piece.size()) {
        const std::size_t length = std::min(piece.size(), content.size() - offset);
        const auto expected = content.subspan(offset, length);
        if (!readExactlyAt(fd, piece.data(), length, static_cast<std::int64_t>(offset)).ok() ||
            !std::equal(expected.begin(), expected.end(), piece.begin()))
            return false;
    }
    return true;
}

} // namespace tileport
