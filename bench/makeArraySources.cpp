// Writes one background three ways into the folder named: a map of ENTRIES entries (8 Mi
// unless given) over one tile and one palette, as a C source (big.c), as an assembler source
// (big.s) and as the plain group `plain`. Each element is written as "0", as short as a
// converter's element can be, so that the sources hold as many elements a byte as any does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool writeFile(const std::string& name, const std::string& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// 64 elements a line, as "0,0,...,0".
std::string rowOfZeros()
{
    std::string row = "0";
    for (int i = 1; i < 64; ++i)
        row += ",0";
    return row;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: makeArraySources FOLDER [ENTRIES]\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const unsigned long entries = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 8ul << 20;
    if (entries == 0 || entries % 64 != 0) {
        std::fputs("makeArraySources: ENTRIES must be a multiple of 64\n", stderr);
        return 2;
    }
    const std::string row = rowOfZeros();
    std::string c = "const unsigned int bgTiles[8] = {0x11111111,0x11111111,0x11111111,0x11111111,0x11111111,"
                    "0x11111111,0x11111111,0x11111111};\nconst unsigned short bgPal[16] = {0,0x7FFF,0,0,0,0,0,0,0,0,0,0,"
                    "0,0,0,0};\nconst unsigned short bgMap[" + std::to_string(entries) + "] __attribute__((aligned(4))) =\n{\n";
    std::string assembler = "\t.section .rodata\n\t.align\t2\nbgTiles:\n\t.word 0x11111111,0x11111111,0x11111111,"
                            "0x11111111,0x11111111,0x11111111,0x11111111,0x11111111\n\n\t.section .rodata\n\t.align\t2\n"
                            "bgPal:\n\t.hword 0,0x7FFF,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n\n\t.section .rodata\n\t.align\t2\n"
                            "bgMap:\n";
    for (unsigned long i = 0; i < entries / 64; ++i) {
        c += "\t" + row + ",\n";
        assembler += "\t.hword " + row + "\n";
    }
    c += "};\n";
    std::string palette(32, '\0');
    palette[2] = '\xFF';
    palette[3] = '\x7F';
    if (!writeFile(folder + "/big.c", c) || !writeFile(folder + "/big.s", assembler) ||
        !writeFile(folder + "/plain.map", std::string(entries * 2, '\0')) ||
        !writeFile(folder + "/plain.raw", std::string(32, '\x11')) || !writeFile(folder + "/plain.pal", palette)) {
        std::perror("makeArraySources");
        return 1;
    }
    return 0;
}
