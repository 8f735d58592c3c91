#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/expectedConversion.hpp"
#include "tests/support/toolTest.hpp"

#include <algorithm>
#include <ostream>
#include <random>

namespace tileport {

namespace {

using ConvertedBytes = ToolTest;

TEST_F(ConvertedBytes, GroupIsConvertedExactly)
{
    folder.write("lvl.map", wordBytes({0x0001, 0x0200, 0x0400, 0x0800, 0x1000, 0xF000, 0x2C05, 0x3A7F}));
    folder.write("lvl.raw", {0x12, 0xF0, 0xA5, 0x00, 0xFF});
    folder.write("lvl.pal", wordBytes({0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x4210, 0x1234, 0x0421, 0x8000}));

    const RunResult result = run({"-x", "lvl"});

    EXPECT_EQ(result.output, progress("map", "lvl.map") + "Success.\n" + progress("tileset", "lvl.raw") +
                                 "Success.\n" + progress("palette", "lvl.pal") + "Success.\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("lvl.map"), wordBytes({0x0001, 0x2000, 0x4000, 0x8000, 0x0200, 0x1E00, 0xC405, 0xA67F}));
    EXPECT_EQ(folder.read("lvl.raw"), (Bytes{0x21, 0x0F, 0x5A, 0x00, 0xFF}));
    EXPECT_EQ(folder.read("lvl.pal"), wordBytes({0x0FFF, 0x0F00, 0x00F0, 0x000F, 0x0888, 0x0A82, 0x0000, 0x0000}));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"lvl.map", "lvl.pal", "lvl.raw"}));
}

TEST_F(ConvertedBytes, EmptyFilesStayEmpty)
{
    for (const char* name : {"e.map", "e.raw", "e.pal"})
        folder.write(name, {});

    const RunResult result = run({"-x", "e"});

    EXPECT_EQ(result.exitStatus, 0);
    for (const char* name : {"e.map", "e.raw", "e.pal"})
        EXPECT_EQ(folder.read(name), Bytes{}) << name;
}

// Word files keep their odd last byte as it was; tile files convert every byte.
TEST_F(ConvertedBytes, OddSizes)
{
    folder.write("o.map", {0x00, 0x10, 0xAB});
    folder.write("o.pal", {0xFF, 0x7F, 0x1F, 0x00, 0xCD});
    folder.write("o.raw", {0x12, 0x34, 0x56});

    const RunResult result = run({"-x", "o"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("o.map"), (Bytes{0x00, 0x02, 0xAB}));
    EXPECT_EQ(folder.read("o.pal"), (Bytes{0xFF, 0x0F, 0x00, 0x0F, 0xCD}));
    EXPECT_EQ(folder.read("o.raw"), (Bytes{0x21, 0x43, 0x65}));
}

// The tool reads and converts a file in pieces of 256 KiB, of which 1 MiB and 2 MiB are whole
// numbers; no word may be split between two pieces, and no piece be left out, whatever the size.
constexpr std::size_t mebibyte = std::size_t{1} << 20;

Bytes randomBytes(std::size_t size)
{
    std::mt19937 generator(static_cast<std::mt19937::result_type>(size));
    Bytes bytes(size);
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<std::uint8_t>(generator()); });
    return bytes;
}

struct SizeCase {
    ConverterKind kind;
    std::size_t size;
};

void PrintTo(const SizeCase& sizeCase, std::ostream* out)
{
    *out << sizeCase.kind.progressKind << " file of " << sizeCase.size << " bytes";
}

std::vector<SizeCase> sizesAroundPieces()
{
    std::vector<SizeCase> cases;
    for (const ConverterKind& kind : converterKinds())
        for (const std::size_t size : {mebibyte - 1, mebibyte, mebibyte + 1, mebibyte + 2, 2 * mebibyte - 1,
                                       2 * mebibyte, 2 * mebibyte + 3})
            cases.push_back({kind, size});
    return cases;
}

class PieceBoundary : public ToolTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PieceBoundary, WholeFileIsConverted)
{
    const auto& [kind, size] = GetParam();
    const std::string name = "big" + kind.suffix;
    const Bytes before = randomBytes(size);
    folder.write(name, before);

    const RunResult result = run({kind.flag, name});

    EXPECT_EQ(result.output, progress(kind.progressKind, name) + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(holdsBytes(folder.path() / name, expectedConversion(kind, before)));
    EXPECT_EQ(folder.names(), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(SizesAroundOneMiB, PieceBoundary, ::testing::ValuesIn(sizesAroundPieces()),
                         [](const auto& info) {
                             return info.param.kind.progressKind + "_" + std::to_string(info.param.size);
                         });

} // namespace

} // namespace tileport
