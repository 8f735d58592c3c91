// Writes the benchmark's backgrounds as groups into the folder named: eightbit, affine, fourbit.
#include "bench/backgroundFixtures.hpp"

#include <cstdio>
#include <string>

namespace {

bool writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool writeGroup(const std::string& folder, const std::string& name, const tileport::BenchGroup& group)
{
    const std::string base = folder + "/" + name;
    return writeFile(base + ".map", group.map) && writeFile(base + ".raw", group.tiles) &&
           writeFile(base + ".pal", group.palettes);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: makeBackgrounds FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    if (!writeGroup(folder, "eightbit", tileport::eightBitScreen()) ||
        !writeGroup(folder, "affine", tileport::affineScreen()) ||
        !writeGroup(folder, "fourbit", tileport::fourBitScreen())) {
        std::perror("makeBackgrounds");
        return 1;
    }
    return 0;
}
