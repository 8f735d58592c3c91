#include "tests/support/toolTest.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

using RunOrder = ToolTest;

TEST_F(RunOrder, GroupIsConvertedExactly)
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

TEST_F(RunOrder, StagesRunMapThenTilesThenPalettes)
{
    folder.write("a.pal", wordBytes({0x7FFF}));
    folder.write("b.raw", {0x12});
    folder.write("c.map", wordBytes({0x1000}));

    const RunResult result = run({"-p", "a.pal", "-t", "b.raw", "-m", "c.map"});

    EXPECT_EQ(result.output, progress("map", "c.map") + "Success.\n" + progress("tileset", "b.raw") +
                                 "Success.\n" + progress("palette", "a.pal") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(RunOrder, RepeatedFileIsConvertedEachTime)
{
    folder.write("a.map", wordBytes({0x1000}));
    folder.write("a.raw", {0x12});

    const RunResult result = run({"-m", "a.map", "-t", "a.raw", "-m", "a.map", "-t", "a.raw"});

    EXPECT_EQ(result.output, progress("map", "a.map") + "Success.\n" + progress("map", "a.map") + "Success.\n" +
                                 progress("tileset", "a.raw") + "Success.\n" + progress("tileset", "a.raw") +
                                 "Success.\n");
    EXPECT_EQ(folder.read("a.map"), wordBytes({0x2000}));
    EXPECT_EQ(folder.read("a.raw"), Bytes{0x12});
}

TEST_F(RunOrder, TwoGroupsStageByStage)
{
    for (const char* group : {"one", "two"})
        for (const char* suffix : {".map", ".raw", ".pal"})
            folder.write(std::string(group) + suffix, {});

    const RunResult result = run({"-x", "one", "-x", "two"});

    EXPECT_EQ(result.output, progress("map", "one.map") + "Success.\n" + progress("map", "two.map") +
                                 "Success.\n" + progress("tileset", "one.raw") + "Success.\n" +
                                 progress("tileset", "two.raw") + "Success.\n" + progress("palette", "one.pal") +
                                 "Success.\n" + progress("palette", "two.pal") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(RunOrder, EmptyFilesStayEmpty)
{
    for (const char* name : {"e.map", "e.raw", "e.pal"})
        folder.write(name, {});

    const RunResult result = run({"-x", "e"});

    EXPECT_EQ(result.exitStatus, 0);
    for (const char* name : {"e.map", "e.raw", "e.pal"})
        EXPECT_EQ(folder.read(name), Bytes{}) << name;
}

// Word files keep their odd last byte as it was; tile files convert every byte.
TEST_F(RunOrder, OddSizes)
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

// A name is printed as it stands, never read as a format.
TEST_F(RunOrder, NamesArePrintedAsData)
{
    const std::string name = "%s%n%d\\t.map";
    folder.write(name, wordBytes({0x1000}));

    const RunResult result = run({"-m", name});

    EXPECT_EQ(result.output, progress("map", name) + "Success.\n");
    EXPECT_EQ(folder.read(name), wordBytes({0x0200}));
}

TEST_F(RunOrder, GroupNamesInLongPathsAreUsedWhole)
{
    std::filesystem::path deep;
    for (int i = 0; i < 6; ++i)
        deep /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder.path() / deep);
    const std::string group = (deep / "level").string();
    ASSERT_GT(group.size(), 300u);
    folder.write(group + ".map", wordBytes({0x1000}));
    folder.write(group + ".raw", {0x12});
    folder.write(group + ".pal", wordBytes({0x001F}));

    const RunResult result = run({"-x", group});

    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(folder.read(group + ".map"), wordBytes({0x0200}));
    EXPECT_EQ(folder.read(group + ".raw"), Bytes{0x21});
    EXPECT_EQ(folder.read(group + ".pal"), wordBytes({0x0F00}));
}

} // namespace

namespace {

constexpr std::uintmax_t mebibyte = std::uintmax_t{1} << 20;

// What may be allocated without swapping (MemAvailable), or 0 if /proc/meminfo does not say.
std::uintmax_t availableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string key;
        std::uintmax_t kibibytes = 0;
        if (fields >> key >> kibibytes && key == "MemAvailable:")
            return kibibytes * 1024;
    }
    return 0;
}

// Sizes and offsets past 2 GiB; the file is sparse apart from its last bytes.
TEST_F(RunOrder, FileLargerThanTwoGiB)
{
    constexpr std::uintmax_t size = (std::uintmax_t{1} << 31) + 3;
    // The tool holds the whole file in memory and writes its new copy beside it.
    constexpr std::uintmax_t room = size + 512 * mebibyte;
    std::error_code error;
    const std::uintmax_t freeSpace = std::filesystem::space(folder.path(), error).available;
    if (error || freeSpace < room)
        GTEST_SKIP() << "needs " << room / mebibyte << " MiB free in " << folder.path().parent_path()
                     << ", has " << (error ? 0 : freeSpace / mebibyte) << " MiB";
    if (const std::uintmax_t memory = availableMemory(); memory < room)
        GTEST_SKIP() << "needs " << room / mebibyte << " MiB of available memory, has " << memory / mebibyte
                     << " MiB";

    const std::filesystem::path file = folder.write("huge.raw", {});
    std::filesystem::resize_file(file, size - 3);
    {
        std::ofstream tail(file, std::ios::binary | std::ios::app);
        tail.write("\x12\x34\x56", 3);
    }

    const RunResult result = run({"-t", "huge.raw"});

    EXPECT_EQ(result.output, progress("tileset", "huge.raw") + "Success.\n");
    EXPECT_EQ(std::filesystem::file_size(file), size);
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - 4));
    std::array<char, 4> last{};
    in.read(last.data(), last.size());
    EXPECT_EQ(std::string(last.data(), last.size()), std::string("\x00\x21\x43\x65", 4));
}

} // namespace
