#include "tests/support/arraySources.hpp"
#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/linux/fileIdentity.hpp"
#include "tests/support/linux/fuseOverlay.hpp"
#include "tests/support/linux/injectedFaults.hpp"
#include "tests/support/linux/inodeFlags.hpp"
#include "tests/support/linux/loopImage.hpp"
#include "tests/support/romGroups.hpp"
#include "tests/support/linux/smallFileSystem.hpp"
#include "tests/support/linux/pausingToolTest.hpp"
#include "tests/support/linux/tracedRun.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using FileSystems = PausingToolTest;

// Fills the file system up, then frees that many bytes again, committed so that they count.
void leaveFree(const fs::path& filler, std::uintmax_t bytes)
{
    fillUp(filler);
    fs::resize_file(filler, fs::file_size(filler) - std::min(bytes, fs::file_size(filler)));
    ::sync();
}

void writeGroup(const RomGroup& group, const fs::path& stem)
{
    writeFile(stem.string() + ".map", group.map);
    writeFile(stem.string() + ".raw", group.tiles);
    writeFile(stem.string() + ".pal", group.palettes);
}

// ---- Copy on write: room that fallocate does not hold ----------------------------------------

// On btrfs, fallocate over a file's own blocks succeeds without reserving anything: writing over
// them takes new blocks, which a nearly full disk lacks part-way.
class NearlyFullBtrfs : public ToolTest {
protected:
    void SetUp() override
    {
        if (image.path().empty())
            GTEST_SKIP() << image.unavailableReason();
    }

    LoopImage image{folder.path(), "btrfs", 256};
};

TEST_F(NearlyFullBtrfs, MapWithASecondLinkKeepsItsOldContentWhenTheWriteFails)
{
    const Bytes before = variedBytes(std::size_t{40} << 20);
    const fs::path file = image.path() / "level.map";
    writeFile(file, before);
    fs::create_hard_link(file, image.path() / "second.map");
    leaveFree(image.path() / "filler", std::uintmax_t{8} << 20);
    const std::string name = "btrfs/work/level.map";

    const RunResult result = run({"-m", name});

    EXPECT_EQ(result.output, progress("map", name) + mapKind.writeMessage + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(holdsBytes(file, before));
    EXPECT_EQ(namesIn(image.path()), (std::vector<std::string>{"filler", "level.map", "second.map"}));
}

// Through fuse-overlayfs (rootless containers) the mount says nothing of the copy on write below:
// overwriting there may need room all the same, and where there is too little, nothing is written.
TEST_F(NearlyFullBtrfs, MapWithASecondLinkThroughFuseOverlayKeepsItsOldContent)
{
    const FuseOverlay overlay(image.path());
    if (overlay.path().empty())
        GTEST_SKIP() << overlay.unavailableReason();
    const Bytes before = variedBytes(std::size_t{40} << 20);
    const fs::path file = overlay.path() / "level.map";
    writeFile(file, before);
    fs::create_hard_link(file, overlay.path() / "second.map");
    leaveFree(image.path() / "filler", std::uintmax_t{8} << 20);
    const std::string name = "btrfs/work/overlay/level.map";
    const struct stat untouched = statusOf(file);

    const RunResult result = run({"-m", name});

    EXPECT_EQ(result.output, progress("map", name) + mapKind.writeMessage + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(holdsBytes(file, before));
    // Not written and given back: not written at all.
    EXPECT_EQ(statusOf(file).st_mtim.tv_sec, untouched.st_mtim.tv_sec);
    EXPECT_EQ(statusOf(file).st_mtim.tv_nsec, untouched.st_mtim.tv_nsec);
    EXPECT_EQ(namesIn(overlay.path()), (std::vector<std::string>{"level.map", "second.map"}));
}

TEST_F(NearlyFullBtrfs, LinkedPictureKeepsItsOldContentWhenTheWriteFails)
{
    writeGroup(randomRomGroup(256, 256), image.path() / "big");
    ASSERT_EQ(view({"--layout", "gba", "--width", "256", "btrfs/work/big", "btrfs/work/old.png"}).exitStatus, 0);
    ASSERT_EQ(view({"--layout", "wsc", "--width", "256", "btrfs/work/big", "new.png"}).exitStatus, 0);
    const std::uintmax_t newSize = fs::file_size(folder.path() / "new.png");
    ASSERT_GT(newSize, std::uintmax_t{4} << 20) << "a picture this small may fit in what is left";
    const Bytes oldPicture = readFile(image.path() / "old.png");
    fs::create_hard_link(image.path() / "old.png", image.path() / "second.png");
    leaveFree(image.path() / "filler", newSize / 4);

    const RunResult result = view({"--layout", "wsc", "--width", "256", "btrfs/work/big", "btrfs/work/old.png"});

    EXPECT_EQ(result.errors, "tileview: cannot write btrfs/work/old.png: " + std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(holdsBytes(image.path() / "old.png", oldPicture));
    EXPECT_EQ(namesIn(image.path()), (std::vector<std::string>{"big.map", "big.pal", "big.raw", "filler", "old.png",
                                                               "second.png"}));
}

// ---- Timestamps in whole seconds ---------------------------------------------------------------

// ext4 with 128-byte inodes keeps times to the second, as FAT, exFAT and ext3 do: a write by
// another program within the second moves neither size, modification nor change time.
class WholeSecondTimestamps : public ToolTest {
protected:
    void SetUp() override
    {
        if (image.path().empty())
            GTEST_SKIP() << image.unavailableReason();
    }

    LoopImage image{folder.path(), "ext4", 32, "-I 128"};
};

// Sleeps into the start of the next second, so that what follows at once shares its stamp. The
// kernel stamps files with a clock that lags by a tick, so a little past the second.
void waitForANewSecond()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000 - now.tv_nsec) + std::chrono::milliseconds(50));
}

bool sameStamps(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

struct WholeSecondChange {
    const char* name;
    Moment moment;
    bool secondLink; // then the file is written in place, which only the check before it guards
    void (*change)(const fs::path& file, const Bytes& theirs);
};

void overwrite(const fs::path& file, const Bytes& theirs)
{
    writeFile(file, theirs);
}

// Root gives the file to another owner, or only to another group: the change time moves within
// the second, so only the owner and group show it.
void giveToAnotherOwner(const fs::path& file, const Bytes&)
{
    ASSERT_EQ(::chown(file.c_str(), 65534, static_cast<gid_t>(-1)), 0);
}

void giveToAnotherGroup(const fs::path& file, const Bytes&)
{
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), 65534), 0);
}

TEST_F(WholeSecondTimestamps, ChangeByAnotherProgramWithinTheSecondIsNoticed)
{
    const fs::path file = image.path() / "level.map";
    const Bytes theirs(4096, 0x5A);
    for (const WholeSecondChange& change :
         {WholeSecondChange{"written during the read", Moment::fileRead, false, overwrite},
          WholeSecondChange{"written just before the swap", Moment::beforeRename, false, overwrite},
          WholeSecondChange{"written during the read, a second link", Moment::fileRead, true, overwrite},
          WholeSecondChange{"given away during the read, a second link", Moment::fileRead, true, giveToAnotherOwner},
          WholeSecondChange{"given to another group during the read, a second link", Moment::fileRead, true,
                            giveToAnotherGroup}}) {
        SCOPED_TRACE(change.name);
        const Moment moment = change.moment;
        const bool written = change.change == overwrite;
        // The stamps must stay as they were for the case to be the one meant; a run that crosses
        // into the next second is tried again.
        bool checked = false;
        for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
            for (const std::string& name : namesIn(image.path()))
                fs::remove(image.path() / name);
            waitForANewSecond();
            const Bytes ours = variedBytes(4096);
            writeFile(file, ours);
            if (change.secondLink)
                fs::create_hard_link(file, image.path() / "second.map");
            bool stampsKept = false;
            const std::optional<HeldRun> held =
                runTracedToolHeldAt(moment, file, {"-m", "ext4/work/level.map"}, folder.path(), [&] {
                    const struct stat before = statusOf(file);
                    change.change(file, theirs);
                    stampsKept = sameStamps(statusOf(file), before);
                });
            if (!held)
                GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
            ASSERT_TRUE(held->reached) << "the run never came to the moment of the change";
            if (!stampsKept)
                continue;
            checked = true;
            EXPECT_EQ(held->result.output, progress("map", "ext4/work/level.map") + mapKind.readMessage + "\n");
            EXPECT_EQ(held->result.exitStatus, 1);
            EXPECT_EQ(readFile(file), written ? theirs : ours);
            const std::vector<std::string> names = change.secondLink ? std::vector<std::string>{"level.map", "second.map"}
                                                                     : std::vector<std::string>{"level.map"};
            EXPECT_EQ(namesIn(image.path()), names);
        }
        EXPECT_TRUE(checked) << "every run crossed into the next second; the stamps always moved";
    }
}

// tileview reads nothing of the picture it replaces, yet the same write just before its swap
// is another program's change all the same, and kept.
TEST_F(WholeSecondTimestamps, SameSizeWriteByAnotherProgramBeforeAPictureIsNoticed)
{
    copyExampleGroup(folder.path());
    const fs::path file = image.path() / "out.png";
    ASSERT_EQ(view({"--layout", "gba", "demo", "ext4/work/out.png"}).exitStatus, 0);
    const auto size = static_cast<std::size_t>(fs::file_size(file));
    const Bytes theirs(size, 0x5A);
    bool checked = false;
    for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
        waitForANewSecond();
        writeFile(file, variedBytes(size));
        bool stampsKept = false;
        const std::optional<HeldRun> held = runTracedToolHeldAt(
            Moment::beforeRename, file, {"--layout", "gba", "demo", "ext4/work/out.png"}, folder.path(),
            [&] {
                const struct stat before = statusOf(file);
                writeFile(file, theirs);
                stampsKept = sameStamps(statusOf(file), before);
            },
            Program::tileview);
        if (!held)
            GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
        ASSERT_TRUE(held->reached) << "the run never came to the moment of the change";
        if (!stampsKept)
            continue;
        checked = true;
        EXPECT_EQ(held->result.errors, "tileview: cannot write ext4/work/out.png: another program changed it meanwhile\n");
        EXPECT_EQ(held->result.exitStatus, 1);
        EXPECT_EQ(readFile(file), theirs);
        EXPECT_EQ(namesIn(image.path()), std::vector<std::string>{"out.png"});
    }
    EXPECT_TRUE(checked) << "every run crossed into the next second; the stamps always moved";
}

// ---- Names told apart without case ------------------------------------------------------------

struct CaseInsensitiveSurrounding {
    const char* name;
    const char* type;
    const char* makeOptions;
    bool casefoldFolder; // ext4: the folder is made case-insensitive with chattr +F
    bool namesBeyondAscii; // fusefat makes no file of a name beyond ASCII
};

void PrintTo(const CaseInsensitiveSurrounding& surrounding, std::ostream* out)
{
    *out << surrounding.name;
}

class CaseInsensitiveNames : public ToolTest, public ::testing::WithParamInterface<CaseInsensitiveSurrounding> {
protected:
    void SetUp() override
    {
        if (image.path().empty())
            GTEST_SKIP() << image.unavailableReason();
        work = image.path();
        if (GetParam().casefoldFolder) {
            work /= "folded";
            fs::create_directory(work);
            if (const int refused = changeInodeFlags(work, FS_CASEFOLD_FL, true); refused != 0)
                GTEST_SKIP() << "this ext4 refuses a case-insensitive folder (chattr +F): " << std::strerror(refused);
        }
        relative = fs::relative(work, folder.path()).string() + "/";
    }

    LoopImage image{folder.path(), GetParam().type, 64, GetParam().makeOptions};
    fs::path work;
    std::string relative;
};

// Every file keeps its name as the folder spells it, whatever spelling named it, letters
// beyond ASCII too (the folder ignores their case as well).
TEST_P(CaseInsensitiveNames, FileKeepsItsSpelling)
{
    std::vector<std::pair<std::string, std::string>> spellings{{"Level.MAP", "level.map"}};
    // Names with no ASCII letter at all, whose case only a folder of any alphabet can turn.
    if (GetParam().namesBeyondAscii)
        spellings.insert(spellings.end(), {{"\xC3\xA4rger.map", "\xC3\x84RGER.map"},
                                           {"\xC3\x84", "\xC3\xA4"},
                                           {"\xD0\x96" "1", "\xD0\xB6" "1"}});
    for (const auto& [kept, given] : spellings) {
        SCOPED_TRACE(kept);
        writeFile(work / kept, sampleMap);

        const RunResult result = run({"-m", relative + given});

        EXPECT_EQ(result.output, progress("map", relative + given) + "Success.\n");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(namesIn(work), std::vector<std::string>{kept});
        EXPECT_EQ(readFile(work / kept), sampleMapConverted);
        for (const std::string& name : namesIn(work))
            fs::remove(work / name);
    }
}

TEST_P(CaseInsensitiveNames, RedrawnPictureKeepsItsSpelling)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--layout", "gba", "demo", "reference.png"}).exitStatus, 0);
    std::vector<std::pair<std::string, std::string>> spellings{{"Picture.PNG", "picture.png"}};
    if (GetParam().namesBeyondAscii)
        spellings.emplace_back("\xD0\xAD\xD0\x9A\xD0\xA0\xD0\x90\xD0\x9D", "\xD1\x8D\xD0\xBA\xD1\x80\xD0\xB0\xD0\xBD");
    for (const auto& [kept, given] : spellings) {
        SCOPED_TRACE(kept);
        writeFile(work / kept, Bytes(100, 0x44));

        const RunResult result = view({"--layout", "gba", "demo", relative + given});

        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(namesIn(work), std::vector<std::string>{kept});
        EXPECT_EQ(readFile(work / kept), folder.read("reference.png"));
        fs::remove(work / kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Surroundings, CaseInsensitiveNames,
                         ::testing::Values(CaseInsensitiveSurrounding{"ExfatThroughFuse", "exfat", "", false, true},
                                           CaseInsensitiveSurrounding{"VfatThroughFuse", "vfat", "", false, false},
                                           CaseInsensitiveSurrounding{"Ext4Casefold", "ext4", "-O casefold", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A flash cart's card -----------------------------------------------------------------------

// exFAT through FUSE: no file without a name, no rename that spares a file, no hard link; a
// plain `cat >` works, and so must writing a ROM image or a picture there.
class ExfatCard : public ToolTest {
protected:
    void SetUp() override
    {
        if (image.path().empty())
            GTEST_SKIP() << image.unavailableReason();
        copyExampleGroup(folder.path());
        copyExampleGroup(image.path());
    }

    LoopImage image{folder.path(), "exfat", 64};
};

TEST_F(ExfatCard, NewRomImageAndPictureAreWrittenThere)
{
    ASSERT_EQ(view({"--rom", "--layout", "gba", "demo", "reference.wsc"}).exitStatus, 0);
    ASSERT_EQ(view({"--layout", "gba", "demo", "reference.png"}).exitStatus, 0);

    const RunResult rom = view({"--rom", "--layout", "gba", "exfat/work/demo", "exfat/work/level.wsc"});
    const RunResult picture = view({"--layout", "gba", "exfat/work/demo", "exfat/work/level.png"});

    EXPECT_EQ(rom.errors, "");
    EXPECT_EQ(rom.exitStatus, 0);
    EXPECT_EQ(picture.errors, "");
    EXPECT_EQ(picture.exitStatus, 0);
    ASSERT_EQ(namesIn(image.path()), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "level.png",
                                                               "level.wsc"}));
    EXPECT_EQ(readFile(image.path() / "level.wsc"), folder.read("reference.wsc"));
    EXPECT_EQ(readFile(image.path() / "level.png"), folder.read("reference.png"));
}

TEST_F(ExfatCard, GroupAndLargeFileAreConvertedThere)
{
    const Bytes large = variedBytes(std::size_t{2} << 20);
    writeFile(image.path() / "large.raw", large);
    const Bytes map = readFile(image.path() / "demo.map");

    const RunResult result = run({"-x", "exfat/work/demo", "-t", "exfat/work/large.raw"});

    EXPECT_EQ(result.output, progress("map", "exfat/work/demo.map") + "Success.\n" +
                                 progress("tileset", "exfat/work/demo.raw") + "Success.\n" +
                                 progress("tileset", "exfat/work/large.raw") + "Success.\n" +
                                 progress("palette", "exfat/work/demo.pal") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(image.path() / "demo.map"), convertedBy(mapKind, map));
    EXPECT_TRUE(holdsBytes(image.path() / "large.raw", convertedBy(tileKind, large)));
    EXPECT_EQ(namesIn(image.path()), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw", "large.raw"}));
}

// A new picture whose write fails (here at its close, as FUSE may tell it) where it is written under
// its own name, the card having no other way, is not left half written.
TEST_F(ExfatCard, NewPictureWhoseWriteFailsIsNotLeft)
{
    RunResult result;
    {
        // The first written file to be closed is the temporary that the card cannot rename to a free name.
        const InjectedFaults faults({{"TILEPORT_FAULT_CLOSE", fromCall(2, EIO)}});
        result = view({"--layout", "gba", "exfat/work/demo", "exfat/work/level.png"});
    }

    EXPECT_EQ(result.errors, "tileview: cannot write exfat/work/level.png: " + std::string(std::strerror(EIO)) + "\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(namesIn(image.path()), (std::vector<std::string>{"demo.map", "demo.pal", "demo.raw"}));
}

// Two items of a build whose names differ only in case, into an output folder on the card: the
// second's group would be the first's files, and is refused; the first's is kept as written.
TEST_F(ExfatCard, BuildItemsWhoseNamesDifferInCaseAlone)
{
    fs::create_directory(folder.path() / "build");
    for (const std::string name : {"Stage", "stage"})
        folder.write("build/" + name + ".c",
                     textBytes(arraySource(SourceSyntax::c, name, {},
                                           {{name + "Tiles", Bytes(32, name == "Stage" ? 0x12 : 0x34), 4},
                                            {name + "Map", Bytes(32 * 32 * 2, 0), 2},
                                            {name + "Pal", Bytes(32, 0x21), 2}})));
    const RunResult result = conv({"build", "exfat/work/out"});
    EXPECT_NE(result.output.find("refused stage from build/stage.c: cannot write exfat/work/out/stage.map: it is "
                                 "exfat/work/out/Stage.map, another of the outputs\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 3);
    fs::create_directory(folder.path() / "one");
    ASSERT_EQ(conv({"build/Stage.c", "one/Stage"}).exitStatus, 0);
    EXPECT_EQ(namesIn(image.path() / "out"), namesIn(folder.path() / "one"));
    for (const std::string& name : namesIn(folder.path() / "one"))
        EXPECT_EQ(readFile(image.path() / "out" / name), folder.read("one/" + name)) << name;
}

// exfat-fuse numbers each spelling of a file as a file of its own: an output spelled otherwise
// than an input is still that input, in a folder spelled otherwise too, and is refused.
TEST_F(ExfatCard, OutputThatIsAnInputSpelledOtherwiseIsRefused)
{
    fs::create_directory(image.path() / "Sub");
    for (const fs::path& into : {image.path(), image.path() / "Sub"})
        for (const char* suffix : {".map", ".raw", ".pal"}) {
            std::string upper = suffix;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return std::toupper(c); });
            fs::copy_file(folder.path() / (std::string("demo") + suffix), into / ("LEVEL" + upper));
        }
    const std::vector<std::pair<RunResult, std::string>> cases{
        {conv({"exfat/work/LEVEL", "exfat/work/level"}),
         "tileconv: cannot write exfat/work/level.map: it is exfat/work/LEVEL.map, one of the group's files\n"},
        {conv({"exfat/work/Sub/LEVEL", "exfat/work/SUB/Level"}),
         "tileconv: cannot write exfat/work/SUB/Level.map: it is exfat/work/Sub/LEVEL.map, one of the group's "
         "files\n"},
        {view({"--layout", "gba", "exfat/work/LEVEL", "exfat/work/level.map"}),
         "tileview: cannot write exfat/work/level.map: it is exfat/work/LEVEL.map, one of the group's files\n"},
        {view({"--rom", "--layout", "gba", "exfat/work/LEVEL", "exfat/work/Level.raw"}),
         "tileview: cannot write exfat/work/Level.raw: it is exfat/work/LEVEL.raw, one of the group's files\n"},
    };
    for (const auto& [result, message] : cases) {
        EXPECT_EQ(result.errors, message);
        EXPECT_EQ(result.exitStatus, 1);
    }
    for (const fs::path& into : {image.path(), image.path() / "Sub"}) {
        EXPECT_EQ(readFile(into / "LEVEL.MAP"), folder.read("demo.map"));
        EXPECT_EQ(readFile(into / "LEVEL.RAW"), folder.read("demo.raw"));
        EXPECT_EQ(readFile(into / "LEVEL.PAL"), folder.read("demo.pal"));
    }
    EXPECT_EQ(namesIn(image.path()),
              (std::vector<std::string>{"LEVEL.MAP", "LEVEL.PAL", "LEVEL.RAW", "Sub", "demo.map", "demo.pal", "demo.raw"}));
    EXPECT_EQ(namesIn(image.path() / "Sub"), (std::vector<std::string>{"LEVEL.MAP", "LEVEL.PAL", "LEVEL.RAW"}));
}

// exfat-fuse refuses the swap, and a plain rename takes its place: another program's save by
// rename just before it, straight over the name or as editors save (the old file kept under a
// backup name), is theirs to keep.
TEST_F(ExfatCard, SaveByRenameJustBeforeTheRenameIsKept)
{
    const fs::path file = image.path() / "level.map";
    const Bytes theirs(4096, 0x5A);
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "the old file kept as level.map~" : "renamed straight over the name");
        const Bytes ours = variedBytes(4096);
        writeFile(file, ours);
        const std::optional<HeldRun> held =
            runTracedToolHeldAt(Moment::beforeRename, file, {"-m", "exfat/work/level.map"}, folder.path(), [&] {
                writeFile(image.path() / "theirs", theirs);
                if (backup)
                    fs::rename(file, image.path() / "level.map~");
                fs::rename(image.path() / "theirs", file);
            });
        if (!held)
            GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
        ASSERT_TRUE(held->reached) << "the run never came to a rename";

        EXPECT_EQ(held->result.output, progress("map", "exfat/work/level.map") + mapKind.readMessage + "\n");
        EXPECT_EQ(held->result.exitStatus, 1);
        EXPECT_EQ(readFile(file), theirs);
        std::vector<std::string> names{"demo.map", "demo.pal", "demo.raw", "level.map"};
        if (backup) {
            names.emplace_back("level.map~");
            EXPECT_EQ(readFile(image.path() / "level.map~"), ours);
        }
        EXPECT_EQ(namesIn(image.path()), names);
        fs::remove(image.path() / "level.map~");
    }
}

// ---- Project quotas ----------------------------------------------------------------------------

TEST_F(FileSystems, ProjectIdIsKeptWhenTheFileIsReplaced)
{
    // xfs keeps a project ID without quotas; ext4 needs them in the kernel for its project feature.
    const LoopImage image(folder.path(), "xfs", 320);
    if (image.path().empty())
        GTEST_SKIP() << image.unavailableReason();
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const fs::path file = image.path() / ("level" + kind.suffix);
        writeFile(file, sampleMap);
        if (const int refused = setProjectId(file, 42); refused != 0)
            GTEST_SKIP() << "this xfs refuses a project ID (chattr -p): " << std::strerror(refused);
        const ino_t inode = statusOf(file).st_ino;

        const RunResult result = run({kind.flag, "xfs/work/level" + kind.suffix});

        EXPECT_EQ(result.output, progress(kind.progressKind, "xfs/work/level" + kind.suffix) + "Success.\n");
        EXPECT_EQ(wayTaken(file, inode), Way::replaced);
        unsigned project = 0;
        ASSERT_EQ(readProjectId(file, project), 0);
        EXPECT_EQ(project, 42U);
    }
}

// ---- Two file systems, one inode number --------------------------------------------------------

// Between two files of one batch, the link naming their folder is pointed at a folder on another
// file system whose file of the second name has the very inode number, size, time and mode of
// the first folder's: only the device tells them apart. Each file is written in its own folder.
TEST_F(FileSystems, FolderOnAnotherDeviceWithTheSameInodeNumberIsNotTakenForTheFirst)
{
    const SmallFileSystem first(folder.path() / "first", "200m");
    const SmallFileSystem other(folder.path() / "other", "1m");
    if (!first.mounted())
        GTEST_SKIP() << first.unavailableReason();
    // Fresh tmpfs mounts number their inodes alike, from the same start.
    const Bytes oldSecond = variedBytes(4096);
    const Bytes newSecond(4096, 0x21);
    const fs::path firstSecond = folder.write("first/second.map", oldSecond);
    const fs::path otherSecond = folder.write("other/second.map", newSecond);
    ASSERT_EQ(statusOf(firstSecond).st_ino, statusOf(otherSecond).st_ino);
    const timespec stamp[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, firstSecond.c_str(), stamp, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, otherSecond.c_str(), stamp, 0), 0);
    const Bytes big = variedBytes(slowFileSize);
    folder.write("first/big.map", big);
    fs::create_directory_symlink("first", folder.path() / "work");

    const RunResult result =
        runPausedWhileReading(folder.path() / "first/big.map", {"-m", "work/big.map", "-m", "work/second.map"},
                              [&](StartedRun&) {
                                  fs::create_directory_symlink("other", folder.path() / "work.new");
                                  fs::rename(folder.path() / "work.new", folder.path() / "work");
                              });

    EXPECT_EQ(result.output, progress("map", "work/big.map") + "Success.\n" + progress("map", "work/second.map") +
                                 "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(holdsBytes(folder.path() / "first/big.map", convertedBy(mapKind, big)));
    EXPECT_EQ(readFile(firstSecond), oldSecond);
    EXPECT_EQ(readFile(otherSecond), convertedBy(mapKind, newSecond));
    EXPECT_EQ(namesIn(folder.path() / "first"), (std::vector<std::string>{"big.map", "second.map"}));
    EXPECT_EQ(namesIn(folder.path() / "other"), std::vector<std::string>{"second.map"});
}

// tileconv's outputs that are links to files on two file systems numbered alike (fresh tmpfs
// mounts) are two files: only the device tells them apart.
TEST_F(FileSystems, OutputsOnTwoDevicesWithTheSameInodeNumberAreBothWritten)
{
    const SmallFileSystem first(folder.path() / "first", "1m");
    const SmallFileSystem other(folder.path() / "other", "1m");
    if (!first.mounted())
        GTEST_SKIP() << first.unavailableReason();
    copyExampleGroup(folder.path());
    ASSERT_EQ(conv({"demo", "new"}).exitStatus, 0);
    const fs::path map = folder.write("first/out.map", {1});
    const fs::path tiles = folder.write("other/out.raw", {2});
    ASSERT_EQ(statusOf(map).st_ino, statusOf(tiles).st_ino);
    fs::create_symlink("first/out.map", folder.path() / "out.map");
    fs::create_symlink("other/out.raw", folder.path() / "out.raw");

    const RunResult result = conv({"demo", "out"});

    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(map), folder.read("new.map"));
    EXPECT_EQ(readFile(tiles), folder.read("new.raw"));
    EXPECT_EQ(folder.read("out.pal"), folder.read("new.pal"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "out.map"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "out.raw"));
}

// ---- Room reserved for a write in place --------------------------------------------------------

// Where fallocate is refused, the room is taken by writing zeros past the old end; when the disk
// fills part-way, they are cut off again, and the old picture is left as it was, size and all:
// an empty one (whose every block is past its end) and a drawn one.
TEST_F(FileSystems, LinkedPictureOnAFullDiskWithoutFallocateDoesNotGrow)
{
    const SmallFileSystem small(folder.path() / "small", "1m");
    if (!small.mounted())
        GTEST_SKIP() << small.unavailableReason();
    copyExampleGroup(folder.path());
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "an empty picture" : "a drawn picture");
        if (empty)
            writeFile(folder.path() / "small/old.png", {});
        else
            ASSERT_EQ(view({"--layout", "gba", "demo", "small/old.png"}).exitStatus, 0);
        const Bytes oldPicture = folder.read("small/old.png");
        fs::create_hard_link(folder.path() / "small/old.png", folder.path() / "small/second.png");
        // Room for a few blocks of zeros, not for the picture.
        leaveFree(folder.path() / "small" / "filler", std::uintmax_t{16} << 10);
        const InjectedFaults faults({{"TILEPORT_FAULT_FALLOCATE", std::to_string(EOPNOTSUPP)}});

        const RunResult result = view({"--layout", "wsc", "--scale", "4", "demo", "small/old.png"});

        EXPECT_EQ(result.errors, "tileview: cannot write small/old.png: " + std::string(std::strerror(ENOSPC)) + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(holdsBytes(folder.path() / "small/old.png", oldPicture));
        EXPECT_EQ(namesIn(folder.path() / "small"), (std::vector<std::string>{"filler", "old.png", "second.png"}));
        for (const char* name : {"filler", "old.png", "second.png"})
            fs::remove(folder.path() / "small" / name);
    }
}

// Where fallocate is refused (ext3, many FUSE and network file systems), a picture with a second
// link is still redrawn in place.
TEST_F(FileSystems, LinkedPictureWithoutFallocateIsRedrawnInPlace)
{
    copyExampleGroup(folder.path());
    ASSERT_EQ(view({"--layout", "wsc", "--scale", "2", "demo", "reference.png"}).exitStatus, 0);
    ASSERT_EQ(view({"--layout", "gba", "demo", "old.png"}).exitStatus, 0);
    fs::create_hard_link(folder.path() / "old.png", folder.path() / "second.png");
    const ino_t inode = statusOf(folder.path() / "old.png").st_ino;
    const InjectedFaults faults({{"TILEPORT_FAULT_FALLOCATE", std::to_string(EOPNOTSUPP)}});

    const RunResult result = view({"--layout", "wsc", "--scale", "2", "demo", "old.png"});

    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(wayTaken(folder.path() / "old.png", inode), Way::writtenInPlace);
    EXPECT_EQ(folder.read("second.png"), folder.read("reference.png"));
}

} // namespace

// In a folder that tells case apart, the file renamed away while its name's other spellings are
// looked for: the new content must not go over the other file of another spelling, however the
// file system takes the new file's place (here by rename, as where there is no swap).
TEST_F(FileSystems, FileRenamedAwayWhileItsSpellingIsLookedForLeavesTheOtherSpellingAlone)
{
    const fs::path file = folder.write("level.map", sampleMap);
    const Bytes theirs = variedBytes(64);
    const fs::path other = folder.write("LEVEL.MAP", theirs);
    std::optional<HeldRun> held;
    {
        const InjectedFaults faults({{"TILEPORT_FAULT_EXCHANGE", fromCall(1, EINVAL)}});
        held = runTracedToolHeldAt(Moment::folderListed, file, {"-m", "level.map"}, folder.path(),
                                   [&] { fs::rename(file, folder.path() / "moved.map"); });
    }
    if (!held)
        GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
    ASSERT_TRUE(held->reached) << "the run never listed the folder";
    EXPECT_EQ(readFile(other), theirs);
    EXPECT_EQ(readFile(folder.path() / "moved.map"), sampleMap);
}

} // namespace tileport
