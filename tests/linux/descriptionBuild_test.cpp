// A program built against what tileconv writes: the C header compiles in strict C and names the
// copy's values, the C arrays and the assembler data link and hold the files byte for byte, and
// the include assembles with the GNU assembler in 16-bit Intel syntax, as the WonderSwan Color's
// gcc-ia16 toolchain takes it, to the same values.
#include "tests/support/linux/onPath.hpp"
#include "tests/support/toolTest.hpp"

#include <cstring>
#include <zlib.h>

namespace tileport {

namespace {

namespace fs = std::filesystem;

// Writes each array back to a file of its own and prints the header's values.
constexpr const char* writeBack = R"(#include "title.h"
#include <stdio.h>

_Static_assert(TITLE_TILE_BASE == 200, "the tile base");
_Static_assert(TITLE_DISPLAY_MODE == 0xC0, "planar tiles");
_Static_assert(sizeof title_map == TITLE_MAP_BYTES, "the map's size");

static int put(const char* name, const unsigned char* bytes, unsigned long size)
{
    FILE* file = fopen(name, "wb");
    if (file == NULL || fwrite(bytes, 1, size, file) != size)
        return 1;
    return fclose(file) != 0;
}

int main(void)
{
    printf("%d %d %d %d %d %d %d 0x%X %lu %lu %lu\n", TITLE_WIDTH_CELLS, TITLE_HEIGHT_CELLS, TITLE_SCREEN_BLOCKS,
           TITLE_TILE_BASE, TITLE_TILE_COUNT, TITLE_PALETTE_BASE, TITLE_PALETTE_COUNT, TITLE_DISPLAY_MODE,
           (unsigned long)TITLE_MAP_CRC32, (unsigned long)TITLE_TILES_CRC32, (unsigned long)TITLE_PALETTES_CRC32);
    return put("map.bin", title_map, TITLE_MAP_BYTES) || put("tiles.bin", title_tiles, TITLE_TILES_BYTES) ||
           put("palettes.bin", title_palettes, TITLE_PALETTES_BYTES);
}
)";

// The include's values as 32-bit words after an instruction that uses one.
constexpr const char* useInclude = R"(	.code16
	.arch i186
	.intel_syntax noprefix
	.include "title.inc"
	mov ax, TITLE_TILE_BASE
	.long TITLE_WIDTH_CELLS, TITLE_HEIGHT_CELLS, TITLE_SCREEN_BLOCKS, TITLE_TILE_BASE, TITLE_TILE_COUNT
	.long TITLE_PALETTE_BASE, TITLE_PALETTE_COUNT, TITLE_DISPLAY_MODE, TITLE_MAP_BYTES, TITLE_MAP_CRC32
	.long TITLE_TILES_BYTES, TITLE_TILES_CRC32, TITLE_PALETTES_BYTES, TITLE_PALETTES_CRC32
)";

std::uint32_t zlibCrc(const Bytes& bytes)
{
    return static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

class DescriptionBuild : public ToolTest {
protected:
    void SetUp() override
    {
        compiler = findOnPath("cc");
        assembler = findOnPath("as");
        objcopy = findOnPath("objcopy");
        if (compiler.empty() || assembler.empty() || objcopy.empty())
            GTEST_SKIP() << "a C compiler, the GNU assembler and objcopy (cc, as, objcopy) are not all on the PATH";
        copyExampleGroup(folder.path());
    }

    RunResult runOther(const fs::path& program, const std::vector<std::string>& arguments) const
    {
        RunOptions options;
        options.otherProgram = program;
        options.invocationName = program.filename().string();
        return run(arguments, options);
    }

    // The values the header and include must say, as the program above prints them.
    std::string expectedValues() const
    {
        char text[200];
        std::snprintf(text, sizeof text, "32 20 0 200 %zu 0 %zu 0xC0 %u %u %u\n", folder.read("title.raw").size() / 32,
                      folder.read("title.pal").size() / 32, zlibCrc(folder.read("title.map")),
                      zlibCrc(folder.read("title.raw")), zlibCrc(folder.read("title.pal")));
        return text;
    }

    fs::path compiler;
    fs::path assembler;
    fs::path objcopy;
};

TEST_F(DescriptionBuild, HeaderAndDataCompileAndLinkToTheFiles)
{
    folder.write("writeBack.c", Bytes(writeBack, writeBack + std::strlen(writeBack)));
    for (const std::string format : {"c", "asm"}) {
        SCOPED_TRACE(format);
        const RunResult converted =
            conv({"--format", format, "--tiles", "planar", "--tile-base", "200", "demo", "title"});
        ASSERT_EQ(converted.exitStatus, 0) << converted.errors;
        const RunResult built = runOther(compiler, {"-std=c11", "-Wall", "-Wextra", "-pedantic", "-Werror", "-o",
                                                    "writeBack", "writeBack.c", format == "c" ? "title.c" : "title.s"});
        ASSERT_EQ(built.exitStatus, 0) << built.output << built.errors;
        const RunResult written = runOther(folder.path() / "writeBack", {});
        ASSERT_EQ(written.exitStatus, 0) << written.errors;
        EXPECT_EQ(written.output, expectedValues());
        EXPECT_EQ(folder.read("map.bin"), folder.read("title.map"));
        EXPECT_EQ(folder.read("tiles.bin"), folder.read("title.raw"));
        EXPECT_EQ(folder.read("palettes.bin"), folder.read("title.pal"));
        fs::remove(folder.path() / (format == "c" ? "title.c" : "title.s"));
    }
}

TEST_F(DescriptionBuild, IncludeAssemblesToTheSameValues)
{
    folder.write("useInclude.s", Bytes(useInclude, useInclude + std::strlen(useInclude)));
    ASSERT_EQ(conv({"--tiles", "planar", "--tile-base", "200", "demo", "title"}).exitStatus, 0);
    const RunResult assembled = runOther(assembler, {"--32", "-o", "useInclude.o", "useInclude.s"});
    if (assembled.exitStatus != 0 && assembled.errors.find("--32") != std::string::npos)
        GTEST_SKIP() << "the GNU assembler on the PATH does not assemble x86 code: " << assembled.errors;
    ASSERT_EQ(assembled.exitStatus, 0) << assembled.errors;
    ASSERT_EQ(runOther(objcopy, {"-O", "binary", "-j", ".text", "useInclude.o", "useInclude.bin"}).exitStatus, 0);
    const Bytes code = folder.read("useInclude.bin");
    // mov ax, 200 in 16-bit code, then the words.
    ASSERT_EQ(code.size(), 3u + 14 * 4);
    EXPECT_EQ(Bytes(code.begin(), code.begin() + 3), (Bytes{0xB8, 200, 0}));
    std::vector<std::uint32_t> words;
    for (std::size_t at = 3; at < code.size(); at += 4)
        words.push_back(code[at] | code[at + 1] << 8 | code[at + 2] << 16 | static_cast<std::uint32_t>(code[at + 3]) << 24);
    const std::uint32_t tiles = static_cast<std::uint32_t>(folder.read("title.raw").size());
    const std::uint32_t palettes = static_cast<std::uint32_t>(folder.read("title.pal").size());
    EXPECT_EQ(words, (std::vector<std::uint32_t>{32, 20, 0, 200, tiles / 32, 0, palettes / 32, 0xC0, 1280,
                                                 zlibCrc(folder.read("title.map")), tiles,
                                                 zlibCrc(folder.read("title.raw")), palettes,
                                                 zlibCrc(folder.read("title.pal"))}));
}

} // namespace

} // namespace tileport
