// The least a safe rewrite that holds the whole file in memory can cost: read it into a plain
// buffer of its size, write a new file in its folder, give it the old identity, rename it over.
#include "bench/rewriteSteps.hpp"
#include "rewrite/transfers.hpp"

#include <memory>
#include <stdexcept>

namespace tileport {

namespace {

void rewriteWhole(const std::string& path)
{
    OriginalFile original = openOriginal(path);
    const auto size = static_cast<std::size_t>(original.status.st_size);
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size == 0 ? 1 : size);
    if (!readExactly(original.fd.get(), buffer.get(), size).ok())
        throw std::runtime_error("reading " + path + ": the file ended early or could not be read");
    FloorCopy copy(path);
    copy.write(buffer.get(), size);
    copy.placeOver(original.status);
}

} // namespace

} // namespace tileport

int main(int argc, char* argv[])
{
    using namespace tileport;
    return rewriteEach(argc, argv, rewriteWhole);
}
