#include "tests/support/toolTest.hpp"

namespace tileport {

namespace {

using FileNames = ToolTest;

// A name is printed as it stands, never read as a format.
TEST_F(FileNames, NamesArePrintedAsData)
{
#ifdef _WIN32
    const std::string name = "%s%n%d.map"; // a backslash parts a path there
#else
    const std::string name = "%s%n%d\\t.map";
#endif
    folder.write(name, wordBytes({0x1000}));

    const RunResult result = run({"-m", name});

    EXPECT_EQ(result.output, progress("map", name) + "Success.\n");
    EXPECT_EQ(folder.read(name), wordBytes({0x0200}));
}

TEST_F(FileNames, GroupNamesInLongPathsAreUsedWhole)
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

} // namespace tileport
