// The same safe rewrite streamed through a 256 KiB buffer: what it costs when memory does not
// have to hold the file.
#include "bench/rewriteSteps.hpp"

#include <array>

namespace tileport {

namespace {

std::array<unsigned char, 256 << 10> buffer;

void rewriteStreaming(const std::string& path)
{
    OriginalFile original = openOriginal(path);
    FloorCopy copy(path);
    while (const std::size_t got = readSome(original.fd.get(), buffer.data(), buffer.size()))
        copy.write(buffer.data(), got);
    copy.placeOver(original.status);
}

} // namespace

} // namespace tileport

int main(int argc, char* argv[])
{
    using namespace tileport;
    return rewriteEach(argc, argv, rewriteStreaming);
}
