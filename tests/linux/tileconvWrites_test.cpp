// tileconv's three outputs written as one group: when one cannot be made whole (the file-size
// limit, a full disk, an immutable file), every output is as it was, and the same command run
// again writes all three; a signal or another run at the same time leaves one run's whole group.
#include "tests/support/linux/ext4Folder.hpp"
#include "tests/support/linux/fileEvents.hpp"
#include "tests/support/linux/injectedFaults.hpp"
#include "tests/support/linux/inodeFlags.hpp"
#include "tests/support/linux/smallFileSystem.hpp"
#include "tests/support/toolTest.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/fs.h>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace tileport {

namespace {

using TileconvWrites = ToolTest;

// The planar tiles differ from the default ones alone: the old map holds the new map's bytes.
TEST_F(TileconvWrites, SecondWriteCutShortLeavesEveryOutputAsItWas)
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
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "new.h", "new.inc", "new.map",
                                                         "new.pal", "new.raw", "out.h", "out.inc", "out.map", "out.pal",
                                                         "out.raw"}));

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

namespace fs = std::filesystem;

using Group = std::array<Bytes, 3>;

constexpr std::array<const char*, 3> suffixes{".map", ".raw", ".pal"};

Group groupIn(const fs::path& stem)
{
    Group group;
    for (std::size_t i = 0; i < suffixes.size(); ++i)
        group[i] = readFile(stem.string() + suffixes[i]);
    return group;
}

void writeGroupAt(const fs::path& stem, const Group& group)
{
    for (std::size_t i = 0; i < suffixes.size(); ++i)
        writeFile(stem.string() + suffixes[i], group[i]);
}

// An old group told apart from any conversion by every one of its files.
const Group oldGroup{Bytes{1, 2, 3, 4}, Bytes{5, 6, 7, 8}, Bytes{9, 10}};

// A group whose third output cannot be written however it is reached: refused before the first
// output is placed, all three left as they were.
TEST(TileconvGroup, ImmutableThirdOutputLeavesAllThreeAsTheyWere)
{
    const ScratchFolder scratch;
    const Ext4Folder work{scratch.path()};
    if (work.path().empty())
        GTEST_SKIP() << work.unavailableReason();
    copyExampleGroup(work.path());
    writeGroupAt(work.path() / "out", oldGroup);
    if (const int refused = changeInodeFlags(work.path() / "out.pal", FS_IMMUTABLE_FL, true); refused != 0)
        GTEST_SKIP() << "the immutable flag cannot be set here (chattr +i): " << std::strerror(refused);
    RunOptions options;
    options.folder = work.path();
    options.program = Program::tileconv;
    options.invocationName = "tileconv";

    const RunResult result = runTool({"demo", "out"}, options);
    (void)changeInodeFlags(work.path() / "out.pal", FS_IMMUTABLE_FL, false);

    EXPECT_EQ(result.errors, "tileconv: cannot write out.pal: " + std::string(std::strerror(EPERM)) + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(groupIn(work.path() / "out"), oldGroup);
    std::vector<std::string> names = namesIn(work.path());
    std::erase(names, "lost+found");
    EXPECT_EQ(names, (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "out.map", "out.pal", "out.raw"}));
}

// Room for the new map and tiles beside the old files, not for the palettes as well: every
// output is written in full before the first takes its place, so the disk fills before any has.
TEST_F(TileconvWrites, FullDiskAtTheThirdOutputLeavesAllThreeAsTheyWere)
{
    const SmallFileSystem small(folder.path() / "small", "1m");
    if (!small.mounted())
        GTEST_SKIP() << small.unavailableReason();
    copyExampleGroup(folder.path());
    // Empty old outputs take no block: one by one, each new file would have found room.
    const Group empty{};
    writeGroupAt(folder.path() / "small/out", empty);
    // A page for the map (1280 bytes), five for the tiles (16512).
    fillUp(folder.path() / "small/filler");
    fs::resize_file(folder.path() / "small/filler", fs::file_size(folder.path() / "small/filler") - 6 * 4096);
    ::sync();

    const RunResult result = conv({"demo", "small/out"});

    EXPECT_EQ(result.errors, "tileconv: cannot write small/out.pal: " + std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(groupIn(folder.path() / "small/out"), empty);
    EXPECT_EQ(namesIn(folder.path() / "small"), (std::vector<std::string>{"filler", "out.map", "out.pal", "out.raw"}));
}

// A signal while the outputs are on their way (the first place held a while, all three
// temporaries made) ends the run only once the group is whole, and leaves no temporary nor lock.
TEST_F(TileconvWrites, SignalDuringTheWritesLeavesTheOldGroupOrTheNewOne)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(conv({"demo", "new"}).exitStatus, 0);
    const Group converted = groupIn(folder.path() / "new");
    writeGroupAt(folder.path() / "out", oldGroup);
    RunOptions options;
    options.coreSizeLimit = 0;
    options.program = Program::tileconv;
    options.invocationName = "tileconv";

    FileEvents created(folder.path(), IN_CREATE);
    StartedRun tool = [&] {
        const InjectedFaults faults({{"TILEPORT_FAULT_PAUSE", std::string("300")}});
        return start({"demo", "out"}, options);
    }();
    created.waitFor(".");
    tool.signal(SIGINT);
    const RunResult result = tool.finish();

    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "new.h", "new.inc", "new.map",
                                                         "new.pal", "new.raw", "out.h", "out.inc", "out.map", "out.pal",
                                                         "out.raw"}));
    const Group left = groupIn(folder.path() / "out");
    EXPECT_TRUE(left == oldGroup || left == converted) << "the group holds a mix";
}

// Runs at once on one group: each writes its whole group or is refused by the lock, and the
// group ends as one run wrote it, with no temporary nor lock left.
TEST_F(TileconvWrites, ConcurrentRunsLeaveOneRunsWholeGroup)
{
    constexpr std::size_t runs = 8;
    copyExampleGroup(folder.path());
    // Each run's source differs in a map entry's palette, a tile's pixels and a colour.
    std::vector<Group> expected;
    for (std::size_t i = 0; i < runs; ++i) {
        const std::string source = "v" + std::to_string(i);
        Group group = groupIn(folder.path() / "demo");
        group[0][1] = static_cast<std::uint8_t>((group[0][1] & 0x0F) | (i << 4));
        group[1][0] = static_cast<std::uint8_t>(0x11 * (i + 1));
        group[2][2] = static_cast<std::uint8_t>((i + 1) << 1); // red, past the cut to 12 bits
        writeGroupAt(folder.path() / source, group);
        ASSERT_EQ(conv({source, "e" + std::to_string(i)}).exitStatus, 0);
        expected.push_back(groupIn(folder.path() / ("e" + std::to_string(i))));
        for (std::size_t j = 0; j < i; ++j)
            for (std::size_t k = 0; k < suffixes.size(); ++k)
                ASSERT_NE(expected[i][k], expected[j][k]) << i << " " << j << suffixes[k];
    }
    const std::vector<std::string> names = folder.names();
    RunOptions options;
    options.folder = folder.path();
    options.program = Program::tileconv;
    options.invocationName = "tileconv";
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<StartedRun>> started;
        for (std::size_t i = 0; i < runs; ++i)
            started.push_back(std::make_unique<StartedRun>(std::vector<std::string>{"v" + std::to_string(i), "out"}, options));
        std::size_t written = 0;
        for (const std::unique_ptr<StartedRun>& run : started) {
            const RunResult result = run->finish();
            if (result.exitStatus == 0) {
                ++written;
                EXPECT_EQ(result.errors, "");
            } else {
                EXPECT_EQ(result.errors, "tileconv: out.lock exists: another run is writing these files (if none is, "
                                         "remove out.lock)\n");
                EXPECT_EQ(result.exitStatus, 1);
            }
        }
        EXPECT_GE(written, 1u);
        const Group left = groupIn(folder.path() / "out");
        EXPECT_TRUE(std::find(expected.begin(), expected.end(), left) != expected.end()) << "the group holds a mix";
        std::vector<std::string> now = folder.names();
        std::erase_if(now, [](const std::string& name) { return name.starts_with("out."); });
        EXPECT_EQ(now, names);
        // The three files and the header and include that describe them.
        EXPECT_EQ(folder.names().size(), names.size() + 5);
    }
}

} // namespace

} // namespace tileport
