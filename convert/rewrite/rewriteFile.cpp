#include "convert/rewrite/rewriteFile.hpp"

#include "convert/rewrite/fileBuffer.hpp"
#include "convert/rewrite/fileIo.hpp"
#include "convert/rewrite/openedFile.hpp"
#include "convert/rewrite/replaceContent.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <unistd.h>

namespace tileport {

namespace {

std::optional<off_t> measure(const OpenedFile& file)
{
    if (S_ISREG(file.status.st_mode))
        return file.status.st_size;
    const off_t end = ::lseek(file.fd.get(), 0, SEEK_END);
    if (end < 0 || ::lseek(file.fd.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    return end;
}

// Each piece is converted right after it is read, while it is still in the cache: one
// pass over a large buffer instead of two. Pieces are of even size, so no word is split.
bool readAndConvert(int fd, std::span<unsigned char> buffer, BufferConversion convert)
{
    constexpr std::size_t piece = std::size_t{1} << 20;
    for (std::size_t offset = 0; offset < buffer.size(); offset += piece) {
        const std::span<unsigned char> part = buffer.subspan(offset, std::min(piece, buffer.size() - offset));
        if (!readExactly(fd, part.data(), part.size()))
            return false;
        convert(part);
    }
    return true;
}

std::optional<RewriteFailure> failureOf(Replacement replacement)
{
    switch (replacement) {
    case Replacement::done:
        return std::nullopt;
    case Replacement::refused:
        return RewriteFailure::openForWriting;
    case Replacement::changed:
        return RewriteFailure::read;
    case Replacement::failed:
        break;
    }
    return RewriteFailure::write;
}

// Everything it acquires is released on return.
std::optional<RewriteFailure> rewrite(const std::string& name, BufferConversion convert)
{
    OpenedFile file = openFile(name);
    if (!file.fd.isOpen())
        return RewriteFailure::open;
    const std::optional<off_t> size = measure(file);
    if (!size || static_cast<std::uintmax_t>(*size) >
                     static_cast<std::uintmax_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return RewriteFailure::allocate;
    const auto length = static_cast<std::size_t>(*size);
    const FileBuffer buffer = FileBuffer::allocate(length);
    if (!buffer.allocated())
        return RewriteFailure::allocate;
    if (!readAndConvert(file.fd.get(), buffer.bytes(), convert))
        return RewriteFailure::read;
    if (!file.writable)
        return RewriteFailure::openForWriting;
    if (length == 0)
        return std::nullopt;
    return failureOf(replaceContent(file, buffer.bytes()));
}

} // namespace

std::optional<RewriteFailure> rewriteFile(const std::string& name, BufferConversion convert)
{
    try {
        return rewrite(name, convert);
    } catch (const std::bad_alloc&) {
        // Names and paths are small, but even they may not fit when memory is exhausted.
        return RewriteFailure::allocate;
    }
}

} // namespace tileport
