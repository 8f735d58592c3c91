// tileconv's three writes one after another: when the second cannot be made whole (here for the
// file-size limit), the first output is the new one, the others are as they were, and the same
// command run again writes all three.
#include "tests/support/toolTest.hpp"

#include <cerrno>
#include <cstring>

namespace tileport {

namespace {

using TileconvWrites = ToolTest;

TEST_F(TileconvWrites, SecondWriteCutShortLeavesTheFirstNewAndTheRestAsTheyWere)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(conv({"--tiles", "planar", "demo", "out"}).exitStatus, 0);
    ASSERT_EQ(conv({"demo", "new"}).exitStatus, 0);
    const Bytes oldTiles = folder.read("out.raw");
    const Bytes oldPalettes = folder.read("out.pal");
    ASSERT_NE(oldTiles, folder.read("new.raw"));
    ASSERT_EQ(oldPalettes, folder.read("new.pal"));
    // The palettes of the old output told apart from the new ones.
    folder.write("out.pal", {1, 2, 3});
    // The map (1280 bytes) fits under the limit, the tiles (16512) do not.
    RunOptions limited;
    limited.fileSizeLimit = 4096;
    limited.ignoreFileSizeSignal = true;

    const RunResult cut = conv({"demo", "out"}, limited);

    EXPECT_EQ(cut.errors, "tileconv: cannot write out.raw: " + std::string(std::strerror(EFBIG)) + "\n");
    EXPECT_EQ(cut.exitStatus, 1);
    EXPECT_EQ(folder.read("out.map"), folder.read("new.map"));
    EXPECT_EQ(folder.read("out.raw"), oldTiles);
    EXPECT_EQ(folder.read("out.pal"), (Bytes{1, 2, 3}));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "new.map", "new.pal",
                                                         "new.raw", "out.map", "out.pal", "out.raw"}));

    const RunResult again = conv({"demo", "out"});
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    for (const char* suffix : {".map", ".raw", ".pal"})
        EXPECT_EQ(folder.read(std::string("out") + suffix), folder.read(std::string("new") + suffix)) << suffix;
}

// Every output is looked at before the first is written: a folder in the last one's place leaves
// all three as they were.
TEST_F(TileconvWrites, FolderInAnOutputsPlaceIsRefusedBeforeAnyWrite)
{
    copyExampleGroup(folder.path());
    std::filesystem::create_directory(folder.path() / "out.pal");

    const RunResult result = conv({"demo", "out"});

    EXPECT_EQ(result.errors, "tileconv: cannot write out.pal: " + std::string(std::strerror(EISDIR)) + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "out.pal"}));
}

// Two outputs that are one file would leave it holding the later one's bytes under both names.
TEST_F(TileconvWrites, OutputThatIsAnotherOutputIsRefused)
{
    copyExampleGroup(folder.path());
    folder.write("out.map", {1, 2, 3});
    std::filesystem::create_hard_link(folder.path() / "out.map", folder.path() / "out.raw");

    const RunResult linked = conv({"demo", "out"});

    EXPECT_EQ(linked.errors, "tileconv: cannot write out.raw: it is out.map, another of the outputs\n");
    EXPECT_EQ(linked.exitStatus, 1);
    EXPECT_EQ(folder.read("out.map"), (Bytes{1, 2, 3}));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "out.map", "out.raw"}));

    // A link that leads nowhere, here to an output not there yet, is refused before any output
    // is written.
    std::filesystem::remove(folder.path() / "out.map");
    std::filesystem::remove(folder.path() / "out.raw");
    std::filesystem::create_symlink("out.raw", folder.path() / "out.pal");
    const RunResult ahead = conv({"demo", "out"});
    EXPECT_EQ(ahead.errors, "tileconv: cannot write out.pal: " + std::string(std::strerror(EEXIST)) + "\n");
    EXPECT_EQ(ahead.exitStatus, 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "out.pal"}));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "out.pal"));
}

// Files far larger than a conversion can take (sparse here) are refused by their size, not read
// into memory first.
TEST_F(TileconvWrites, FilesPastWhatAConversionTakesAreRefusedUnread)
{
    RunOptions bounded;
#if !defined(TILEPORT_SANITIZE) // the sanitizers' shadow memory does not fit under the limit
    bounded.addressSpaceLimit = std::uint64_t{256} << 20;
#endif
    const std::vector<std::pair<std::string, std::string>> cases{
        {"demo.raw", "tileconv: demo.raw holds 33554432 tiles: from tile base 0 only 1024 fit\n"},
        {"demo.pal", "tileconv: demo.pal holds 536870912 colours, more than the 256 of an 8-bit palette\n"},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        for (const char* suffix : {".map", ".raw", ".pal"})
            std::filesystem::remove(folder.path() / (std::string("demo") + suffix));
        copyExampleGroup(folder.path());
        std::filesystem::resize_file(folder.path() / name, std::uintmax_t{1} << 30);
        std::vector<std::string> arguments{"--width", "20", "demo", "out"};
        if (name == "demo.pal")
            arguments.insert(arguments.begin(), {"--bits", "8"});
        const RunResult result = conv(arguments, bounded);
        EXPECT_EQ(result.errors, message);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw"}));
    }
}

} // namespace

} // namespace tileport
