#include "rewrite/rewrite.hpp"

#include "rewrite/changeCheck.hpp"
#include "rewrite/fileBuffer.hpp"
#include "rewrite/openedFile.hpp"
#include "rewrite/replacement.hpp"
#include "rewrite/transfers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>

// One conversion of a file, top to bottom: opened once, read and converted, given the new bytes.

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;

// The file's size, as a buffer's; cannotAllocate where it cannot be measured or no buffer holds it.
RewriteResult measure(const OpenedFile& file, std::size_t& size)
{
    std::int64_t measured = file.status.size;
    if (file.status.kind != platform::Kind::regular)
        if (const platform::Answer sought = platform::sizeBySeeking(file.fd.get(), measured); !sought.ok())
            return failure(Outcome::cannotAllocate, sought.error);
    if (static_cast<std::uintmax_t>(measured) > static_cast<std::uintmax_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return failure(Outcome::cannotAllocate, EFBIG);
    size = static_cast<std::size_t>(measured);
    return rewriteDone;
}

constexpr std::size_t prefaultFrom = std::size_t{1} << 20;

// Each piece is converted right after it is read, while it is still in the core's own cache:
// one pass over a large buffer instead of two. Pieces are of even size, so no word is split. A
// large buffer's piece gets its pages in one call just before it is read, rather than a fault a
// page, and they are cleared while the piece is in the cache too.
platform::Answer readAndConvert(platform::Native fd, std::span<unsigned char> buffer, BufferConversion convert,
                                ChangeCheck& check)
{
    constexpr std::size_t piece = std::size_t{1} << 18;
    const bool prefaulted = buffer.size() >= prefaultFrom;
    for (std::size_t offset = 0; offset < buffer.size(); offset += piece) {
        const std::span<unsigned char> part = buffer.subspan(offset, std::min(piece, buffer.size() - offset));
        if (prefaulted)
            platform::prefault(part.data(), part.size());
        if (const platform::Answer read = readExactly(fd, part.data(), part.size()); !read.ok())
            return read;
        check.keep(part);
        convert(part);
    }
    return platform::answered;
}

RewriteResult rewrite(const std::string& name, BufferConversion convert, FolderCache& folders)
{
    OpenedFile file;
    if (const RewriteResult opened = openToConvert(name, folders, file); !opened.ok())
        return opened;
    std::size_t size = 0;
    if (const RewriteResult measured = measure(file, size); !measured.ok())
        return measured;
    const FileBuffer buffer(size);
    if (!buffer.allocated())
        return failure(Outcome::cannotAllocate, ENOMEM);
    ChangeCheck check(file.status);
    if (const platform::Answer read = readAndConvert(file.fd.get(), buffer.bytes(), convert, check); !read.ok())
        return failure(Outcome::readFailed, read.error);
    if (!file.writing.ok())
        return failure(Outcome::notWritable, file.writing.error);
    if (buffer.bytes().empty())
        return rewriteDone;
    return replaceContent(file, buffer.bytes(), ".tileport-", check);
}

} // namespace

RewriteResult rewriteFile(const std::string& name, BufferConversion convert, FolderCache& folders)
{
    try {
        return rewrite(name, convert, folders);
    } catch (const std::bad_alloc&) {
        // Names and paths are small, but even they may not fit when memory is exhausted.
        return failure(Outcome::cannotAllocate, ENOMEM);
    }
}

} // namespace tileport
