#include "convert/rewrite/fileBuffer.hpp"

#include <cstdlib>
#include <sys/mman.h>

namespace tileport {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

} // namespace

FileBuffer::~FileBuffer()
{
    if (mapped_ != 0)
        ::munmap(data_, mapped_);
    else
        std::free(data_);
}

FileBuffer FileBuffer::allocate(std::size_t size) noexcept
{
    if (size < hugePage) {
        // malloc(0) may give null; one byte keeps an empty file from looking like a failure.
        auto* data = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
        return FileBuffer(data, size, 0);
    }
    const std::size_t mapped = (size + hugePage - 1) / hugePage * hugePage;
    void* data = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return {};
    // bench/ builds the tool with huge pages too, to weigh them against plain ones.
#ifdef TILEPORT_HUGE_PAGE_BUFFER
    (void)::madvise(data, mapped, MADV_HUGEPAGE);
#endif
    return FileBuffer(static_cast<unsigned char*>(data), size, mapped);
}

} // namespace tileport
