#include "tests/support/toolTest.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

namespace tileport {

namespace {

using RunOrder = ToolTest;

struct OrderedFile {
    std::string name;
    Bytes before;
    Bytes after;
};

// One run: the files it finds, its arguments, and the kind and name of each progress line.
struct OrderCase {
    std::string name;
    std::vector<OrderedFile> files;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> lines;
};

void PrintTo(const OrderCase& orderCase, std::ostream* out)
{
    *out << orderCase.name;
}

// A file of its kind converted once, by its suffix.
OrderedFile convertedOnce(const std::string& name)
{
    if (name.ends_with(".map"))
        return {name, wordBytes({0x1000}), wordBytes({0x0200})};
    if (name.ends_with(".raw"))
        return {name, {0x12}, {0x21}};
    return {name, wordBytes({0x001F}), wordBytes({0x0F00})};
}

const std::vector<OrderCase> orderCases{
    {"MapsThenTilesThenPalettes",
     {convertedOnce("a.pal"), convertedOnce("b.raw"), convertedOnce("c.map")},
     {"-p", "a.pal", "-t", "b.raw", "-m", "c.map"},
     {{"map", "c.map"}, {"tileset", "b.raw"}, {"palette", "a.pal"}}},
    // Twice: the map conversion goes on, the nibble swap comes back.
    {"RepeatedFileIsConvertedEachTime",
     {{"a.map", wordBytes({0x1000}), wordBytes({0x2000})}, {"a.raw", {0x12}, {0x12}}},
     {"-m", "a.map", "-t", "a.raw", "-m", "a.map", "-t", "a.raw"},
     {{"map", "a.map"}, {"map", "a.map"}, {"tileset", "a.raw"}, {"tileset", "a.raw"}}},
    {"TwoGroupsStageByStage",
     {convertedOnce("one.map"), convertedOnce("one.raw"), convertedOnce("one.pal"), convertedOnce("two.map"),
      convertedOnce("two.raw"), convertedOnce("two.pal")},
     {"-x", "one", "-x", "two"},
     {{"map", "one.map"},
      {"map", "two.map"},
      {"tileset", "one.raw"},
      {"tileset", "two.raw"},
      {"palette", "one.pal"},
      {"palette", "two.pal"}}},
    {"GroupAmongFilesTakesItsPlaceInEachKind",
     {convertedOnce("x.raw"), convertedOnce("g.map"), convertedOnce("g.raw"), convertedOnce("g.pal"),
      convertedOnce("y.map"), convertedOnce("z.pal")},
     {"-t", "x.raw", "-p", "z.pal", "-x", "g", "-m", "y.map"},
     {{"map", "g.map"},
      {"map", "y.map"},
      {"tileset", "x.raw"},
      {"tileset", "g.raw"},
      {"palette", "z.pal"},
      {"palette", "g.pal"}}},
};

class StageOrder : public ToolTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(StageOrder, ProgressLinesFollowTheStages)
{
    const OrderCase& orderCase = GetParam();
    for (const OrderedFile& file : orderCase.files)
        folder.write(file.name, file.before);

    const RunResult result = run(orderCase.arguments);

    std::string lines;
    for (const auto& [kind, name] : orderCase.lines)
        lines += progress(kind, name) + "Success.\n";
    EXPECT_EQ(result.output, lines);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    for (const OrderedFile& file : orderCase.files)
        EXPECT_EQ(folder.read(file.name), file.after) << file.name;
}

INSTANTIATE_TEST_SUITE_P(RunOrder, StageOrder, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return info.param.name; });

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

} // namespace tileport
