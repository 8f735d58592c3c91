#include "convert/inPlace.hpp"

#include "convert/errorOut.hpp"
#include "convert/fileBuffer.hpp"
#include "convert/fileIo.hpp"
#include "convert/replaceContent.hpp"
#include "convert/targetFile.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

enum class Failure { open, allocate, openForWriting, read, write };

std::optional<off_t> measure(const TargetFile& file)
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

// Everything it acquires is released on return, before errorOut ends the process.
std::optional<Failure> rewrite(const std::string& name, BufferConversion convert)
{
    TargetFile file = openTargetFile(name);
    if (!file.fd.isOpen() || S_ISDIR(file.status.st_mode))
        return Failure::open;
    const std::optional<off_t> size = measure(file);
    if (!size || static_cast<std::uintmax_t>(*size) >
                      static_cast<std::uintmax_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return Failure::allocate;
    const auto length = static_cast<std::size_t>(*size);
    const FileBuffer buffer = FileBuffer::allocate(length);
    if (!buffer.allocated())
        return Failure::allocate;
    if (!readAndConvert(file.fd.get(), buffer.bytes(), convert))
        return Failure::read;
    if (!file.writable)
        return Failure::openForWriting;
    if (length > 0 && !replaceContent(file, buffer.bytes()))
        return Failure::write;
    return std::nullopt;
}

std::string_view messageFor(Failure failure, const ConverterMessages& messages)
{
    switch (failure) {
    case Failure::open:
        return messages.open;
    case Failure::allocate:
        return messages.allocate;
    case Failure::openForWriting:
        return messages.openForWriting;
    case Failure::read:
        return messages.read;
    case Failure::write:
        break;
    }
    return messages.write;
}

} // namespace

void convertInPlace(const std::string& name, const ConverterMessages& messages,
                    BufferConversion convert)
{
    std::optional<Failure> failure;
    try {
        failure = rewrite(name, convert);
    } catch (const std::bad_alloc&) {
        // Names and paths are small, but even they may not fit when memory is exhausted.
        failure = Failure::allocate;
    }
    if (failure)
        errorOut(messageFor(*failure, messages));
}
