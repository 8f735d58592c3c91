#include "tests/support/arraySources.hpp"
#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/linux/deepFolder.hpp"
#include "tests/support/linux/appendOnlyFolder.hpp"
#include "tests/support/linux/fileIdentity.hpp"
#include "tests/support/linux/inodeFlags.hpp"
#include "tests/support/linux/pausingToolTest.hpp"
#include "tests/support/linux/tracedRun.hpp"
#include "tests/support/spriteFrames.hpp"
#include "sources/spriteItem.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <optional>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using HostileFolders = PausingToolTest;

// Another user owns a folder on the path and, once root's run is reading the file, swaps the
// folder for a link to a folder of root's. The run must go on in the folder that held the file.
TEST_F(HostileFolders, FolderSwappedForALinkWhileTheFileIsRead)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root: the tool runs as root and the swap as another user";
    // The attacker's own sticky shared folder: its owner is the link's owner, so the kernel's
    // link protection lets root follow the link, as it would in any folder of the attacker's.
    const fs::path shared = folder.path() / "shared";
    fs::create_directories(shared / "att");
    giveToUnprivilegedUser(shared);
    giveToUnprivilegedUser(shared / "att");
    fs::permissions(shared, fs::perms(01777));
    const Bytes attackerBytes = variedBytes(slowFileSize);
    giveToUnprivilegedUser(folder.write("shared/att/f.map", attackerBytes));
    fs::create_directory(folder.path() / "rootdir");
    const fs::path rootFile = folder.write("rootdir/f.map", sampleMap);
    ASSERT_EQ(::chmod(rootFile.c_str(), 0640), 0);
    const struct stat rootBefore = statusOf(rootFile);

    bool swapped = false;
    const RunResult result = runPausedWhileReading(shared / "att/f.map", {"-m", "shared/att/f.map"}, [&](StartedRun&) {
        swapped = asUnprivilegedUser([&] {
            return ::rename((shared / "att").c_str(), (shared / "moved").c_str()) == 0 &&
                   ::symlink((folder.path() / "rootdir").c_str(), (shared / "att").c_str()) == 0;
        });
    });

    ASSERT_TRUE(swapped);
    EXPECT_EQ(result.output, progress("map", "shared/att/f.map") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(holdsBytes(rootFile, sampleMap));
    const struct stat rootAfter = statusOf(rootFile);
    EXPECT_EQ(rootAfter.st_ino, rootBefore.st_ino);
    EXPECT_EQ(rootAfter.st_uid, 0u);
    EXPECT_EQ(rootAfter.st_gid, 0u);
    EXPECT_EQ(rootAfter.st_mode, rootBefore.st_mode);
    EXPECT_EQ(namesIn(folder.path() / "rootdir"), std::vector<std::string>{"f.map"});
    EXPECT_TRUE(holdsBytes(shared / "moved/f.map", convertedBy(mapKind, attackerBytes)));
    EXPECT_EQ(namesIn(shared / "moved"), std::vector<std::string>{"f.map"});
}

// Ways in which a new file in a folder can be open to a user that the file itself keeps out.
struct ExposedTemporary {
    const char* name;
    mode_t mode;
    const char* fileAcl;   // nullptr: none
    const char* folderAcl; // the folder's default list; nullptr: none
    bool setGroupFolder;   // the folder is set-group-ID and of nobody's group
};

// Root converts a small file that nobody may not read, in a folder nobody can enter. The new
// file has a name from its creation until it is given the old one's identity; nobody, watching
// at that moment, must not be able to open it (reading it later through that descriptor would
// give the converted secret, and conversions can be undone).
TEST_F(HostileFolders, NewFileIsClosedToOthersUntilItHasTheOldOnesIdentity)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root: root converts, nobody watches the folder";
    const ExposedTemporary cases[] = {
        {"an access list that denies nobody", 0644, "u::rw-,u:nobody:---,g::r--,m::r--,o::r--", nullptr, false},
        {"a folder default list for nobody", 0640, nullptr, "u::rwx,u:nobody:r-x,g::r-x,m::r-x,o::---", false},
        {"a set-group-ID folder of nobody's group", 0640, nullptr, nullptr, true},
    };
    for (const ExposedTemporary& exposure : cases) {
        SCOPED_TRACE(exposure.name);
        const fs::path shared = folder.path() / "shared";
        fs::create_directory(shared);
        if (exposure.setGroupFolder) {
            ASSERT_EQ(::chown(shared.c_str(), 0, unprivilegedGroup()), 0);
            ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
        }
        const fs::path file = folder.write("shared/secret.map", sampleMap);
        ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(file.c_str(), exposure.mode), 0);
        if (const int refused = exposure.fileAcl == nullptr ? 0 : setAccessAcl(file, exposure.fileAcl); refused != 0)
            GTEST_SKIP() << "access lists refused here: " << std::strerror(refused);
        if (const int refused = exposure.folderAcl == nullptr ? 0 : setDefaultAcl(shared, exposure.folderAcl);
            refused != 0)
            GTEST_SKIP() << "default access lists refused here: " << std::strerror(refused);
        ASSERT_FALSE(asUnprivilegedUser([&] { return ::open(file.c_str(), O_RDONLY) >= 0; }));
        bool creating = false;
        bool created = false;
        int temporaries = 0;
        bool opened = false;

        const std::optional<RunResult> result =
            runTracedTool({"-m", "shared/secret.map"}, folder.path(), {}, [&](pid_t tool) {
                const SystemCallStop stop = systemCallStop(tool);
                if (stop.entry) {
                    creating = stop.number == SYS_openat && (stop.arguments[2] & O_CREAT) != 0;
                    return;
                }
                if (!creating || created)
                    return;
                created = true;
                for (const std::string& name : namesIn(shared))
                    if (name.starts_with(".tileport-")) {
                        ++temporaries;
                        opened = opened || asUnprivilegedUser([&] {
                                     return ::open((shared / name).c_str(), O_RDONLY) >= 0;
                                 });
                    }
            });

        if (!result)
            GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
        ASSERT_TRUE(created) << "the run made no named file";
        ASSERT_EQ(temporaries, 1) << "nobody found no temporary to try when the new file was made";
        EXPECT_FALSE(opened) << "nobody opened the new file while it had a name";
        EXPECT_EQ(result->output, progress("map", "shared/secret.map") + "Success.\n");
        EXPECT_TRUE(holdsBytes(file, convertedBy(mapKind, sampleMap)));
        fs::remove_all(shared);
    }
}

// The kernel's protection of links in sticky folders holds for the tool as for any program.
class ProtectedLinks : public ToolTest {
protected:
    void SetUp() override
    {
        if (!runningAsRoot())
            GTEST_SKIP() << "needs root: a link of another user, followed by root";
        std::ifstream current(setting);
        if (!(current >> before))
            GTEST_SKIP() << "cannot read " << setting;
        if (before != 1 && !writeSetting(1))
            GTEST_SKIP() << "cannot turn fs.protected_symlinks on here";
    }

    void TearDown() override
    {
        if (before != 1 && before >= 0)
            writeSetting(before);
    }

    static bool writeSetting(int value)
    {
        std::ofstream out(setting);
        out << value << '\n';
        out.close();
        return static_cast<bool>(out);
    }

    static constexpr const char* setting = "/proc/sys/fs/protected_symlinks";
    int before = -1;
};

TEST_F(ProtectedLinks, LinkOfAnotherUserInAStickyFolderIsNotFollowed)
{
    const fs::path sticky = folder.path() / "sticky";
    fs::create_directory(sticky);
    fs::permissions(sticky, fs::perms(01777));
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string target = "target" + kind.suffix;
        const std::string link = "sticky/link" + kind.suffix;
        folder.write(target, sampleMap);
        fs::create_symlink(folder.path() / target, folder.path() / link);
        giveToUnprivilegedUser(folder.path() / link);

        const RunResult result = run({kind.flag, link});

        EXPECT_EQ(result.output, progress(kind.progressKind, link) + kind.openMessage + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.read(target), sampleMap);
        EXPECT_EQ(namesIn(sticky), std::vector<std::string>{"link" + kind.suffix});
        fs::remove(folder.path() / link);
    }
}

// The rename cannot replace a file in an append-only folder, nor can a temporary be removed
// there: the file is written in place.
class AppendOnlyFolderTest : public ToolTest {
protected:
    void SetUp() override
    {
        if (appendOnly.path().empty())
            GTEST_SKIP() << appendOnly.unavailableReason();
        inner = appendOnly.path();
    }

    AppendOnlyFolder appendOnly{folder.path()};
    fs::path inner;
};

TEST_F(AppendOnlyFolderTest, FileIsConvertedInPlace)
{
    const Bytes before = variedBytes(64 << 10);
    std::vector<std::string> names;
    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string name = "level" + kind.suffix;
        const std::string argument = (inner / name).lexically_relative(folder.path()).string();
        folder.write(argument, before);
        names.push_back(name);
        std::sort(names.begin(), names.end());

        const RunResult result = run({kind.flag, argument});

        EXPECT_EQ(result.output, progress(kind.progressKind, argument) + "Success.\n");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(holdsBytes(inner / name, convertedBy(kind, before)));
        EXPECT_EQ(namesIn(inner), names);
    }
}

// The owner of the folder may write and search it but not list it, so the folder opens only
// as a path, whose flags cannot be asked with an ioctl: the flag must be found another way.
TEST_F(AppendOnlyFolderTest, FolderItsOwnerMayNotListIsAlsoConvertedInPlace)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to give the folder and files to nobody";
    ASSERT_EQ(changeInodeFlags(inner, FS_APPEND_FL, false), 0);
    giveToUnprivilegedUser(inner);
    fs::permissions(inner, fs::perms::owner_write | fs::perms::owner_exec);
    const Bytes before = variedBytes(4096);
    std::vector<std::string> names;
    for (const ConverterKind& kind : converterKinds()) {
        const std::string name = "level" + kind.suffix;
        giveToUnprivilegedUser(folder.write((inner / name).lexically_relative(folder.path()).string(), before));
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(changeInodeFlags(inner, FS_APPEND_FL, true), 0);
    RunOptions asNobody;
    asNobody.unprivileged = true;

    for (const ConverterKind& kind : converterKinds()) {
        SCOPED_TRACE(kind.flag);
        const std::string argument = (inner / ("level" + kind.suffix)).lexically_relative(folder.path()).string();

        const RunResult result = run({kind.flag, argument}, asNobody);

        EXPECT_EQ(result.output, progress(kind.progressKind, argument) + "Success.\n");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(holdsBytes(inner / ("level" + kind.suffix), convertedBy(kind, before)));
    }
    EXPECT_EQ(namesIn(inner), names);
}

// A file bind-mounted onto another, as containers are given files: rename cannot replace it.
class BindMountedFile : public ToolTest {
protected:
    void SetUp() override
    {
        folder.write("source.map", sampleMap);
        folder.write("mounted.map", {});
        if (::mount((folder.path() / "source.map").c_str(), (folder.path() / "mounted.map").c_str(), nullptr,
                    MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "cannot bind-mount a file here (" << std::strerror(errno) << "); the case needs root";
        mounted = true;
    }

    void TearDown() override
    {
        if (mounted)
            ::umount2((folder.path() / "mounted.map").c_str(), MNT_DETACH);
    }

    bool mounted = false;
};

TEST_F(BindMountedFile, IsConvertedInPlace)
{
    const RunResult result = run({"-m", "mounted.map"});

    EXPECT_EQ(result.output, progress("map", "mounted.map") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("mounted.map"), sampleMapConverted);
    EXPECT_EQ(folder.read("source.map"), sampleMapConverted);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"mounted.map", "source.map"}));
}

// A build folder of one background.
void writeOneItemBuild(const ScratchFolder& folder, const std::string& build = "build")
{
    fs::create_directory(folder.path() / build);
    folder.write(build + "/a.c", textBytes(arraySource(SourceSyntax::c, "a", {},
                                                    {{"aTiles", Bytes(32, 0x12), 4},
                                                     {"aMap", Bytes(32 * 32 * 2, 0), 2},
                                                     {"aPal", Bytes(32, 0x21), 2}})));
}

// A build's output folder is swapped for a link to the source folder between two items (while the
// second, a sprite sheet, has its item header read). Both items are written into the folder that
// was made and checked; the source folder gains nothing. Where the second item's group was there
// already, the name now finds the source folder's file of that name, which is kept: that item is
// refused. A run that wrote the second item before it could be stopped is tried again.
TEST_F(HostileFolders, BuildOutputFolderSwappedForALinkToTheSources)
{
    RunOptions tileconv;
    tileconv.program = Program::tileconv;
    tileconv.invocationName = "tileconv";
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "written before" : "new");
        bool stoppedInTime = false;
        for (int attempt = 0; attempt < 5 && !stoppedInTime; ++attempt) {
            for (const char* made : {"build", "wsc", "moved"})
                fs::remove_all(folder.path() / made);
            writeOneItemBuild(folder);
            folder.write("build/hero_bn_gfx.s",
                         textBytes(arraySource(SourceSyntax::assembler, "hero_bn_gfx", {},
                                               {{"hero_bn_gfxTiles", Bytes(8 * 32, 0x34), 4},
                                                {"hero_bn_gfxPal", Bytes(32, 0x43), 2}})));
            // Long enough to be read still when the run is stopped, short of the most a header may be.
            folder.write("build/bn_sprite_items_hero.h",
                         textBytes(itemHeader("hero", 2) + "//" + std::string(largestItemHeaderBytes - 4096, ' ') +
                                   "\n"));
            ino_t written = 0;
            if (again) {
                ASSERT_EQ(conv({"build", "wsc"}).exitStatus, 0);
                written = statusOf(folder.path() / "wsc/hero.raw").st_ino;
                folder.write("build/hero.raw", Bytes{7});
            }
            const std::vector<std::string> sources = namesIn(folder.path() / "build");
            const RunResult result = runPausedWhileReading(
                folder.path() / "build/bn_sprite_items_hero.h", {"build", "wsc"},
                [&](StartedRun&) {
                    std::error_code ignored;
                    struct stat now {};
                    const bool there = ::stat((folder.path() / "wsc/hero.raw").c_str(), &now) == 0;
                    // Neither begun (its lock is taken first) nor done.
                    stoppedInTime = !fs::exists(folder.path() / "wsc/hero.lock", ignored) &&
                                    (again ? there && now.st_ino == written : !there);
                    fs::rename(folder.path() / "wsc", folder.path() / "moved");
                    fs::create_directory_symlink("build", folder.path() / "wsc");
                },
                tileconv);
            EXPECT_EQ(namesIn(folder.path() / "build"), sources);
            if (!stoppedInTime)
                continue;
            if (again) {
                EXPECT_NE(result.output.find("refused hero from build/hero_bn_gfx.s: cannot write wsc/hero.raw: "
                                             "another program changed it meanwhile\n"),
                          std::string::npos)
                    << result.output;
                EXPECT_EQ(result.exitStatus, 3);
                EXPECT_EQ(folder.read("build/hero.raw"), Bytes{7});
            } else {
                EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
                EXPECT_EQ(namesIn(folder.path() / "moved"),
                          (std::vector<std::string>{"a.h", "a.inc", "a.map", "a.pal", "a.raw", "hero.h", "hero.inc",
                                                    "hero.pal", "hero.raw", "hero.spr"}));
            }
        }
        if (!stoppedInTime)
            GTEST_SKIP() << "the run wrote the sheet before it could be stopped, five times over";
    }
}

// The output folder's name leads inside the build folder whenever the run uses it alone (to open
// the folder, to ask what it is), and elsewhere whenever the run looks past it ("link/wsc/.."):
// what another user swapping a link of theirs between the run's system calls could show. Told
// from the folder opened, it is refused; nothing is written in either.
TEST_F(HostileFolders, BuildOutputFolderWhoseNameLeadsInsideTheSourcesOnlyWhenUsedAlone)
{
    writeOneItemBuild(folder);
    fs::create_directories(folder.path() / "build/deeper/wsc");
    fs::create_directories(folder.path() / "elsewhere/wsc");
    std::string pointsTo;
    const auto pointLinkAt = [&](const std::string& target) {
        if (pointsTo == target)
            return;
        fs::create_directory_symlink(target, folder.path() / "link.new");
        fs::rename(folder.path() / "link.new", folder.path() / "link");
        pointsTo = target;
    };
    pointLinkAt("elsewhere");
    const std::vector<std::string> sources = namesIn(folder.path() / "build");
    bool opened = false;

    const std::optional<RunResult> result = runTracedTool({"build", "link/wsc"}, folder.path(), {}, [&](pid_t tool) {
        const std::string path = pathEntered(tool, systemCallStop(tool));
        if (path == "link/wsc") {
            pointLinkAt("build/deeper");
            opened = true;
        } else if (path.starts_with("link/")) {
            pointLinkAt("elsewhere");
        }
    }, Program::tileconv);

    if (!result)
        GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
    ASSERT_TRUE(opened) << "the run never used the output folder's name";
    EXPECT_EQ(result->errors, "tileconv: cannot write into link/wsc: it is inside build, whose items are read\n");
    EXPECT_EQ(result->output, "");
    EXPECT_EQ(result->exitStatus, 1);
    EXPECT_EQ(namesIn(folder.path() / "build"), sources);
    EXPECT_TRUE(namesIn(folder.path() / "build/deeper/wsc").empty());
    EXPECT_TRUE(namesIn(folder.path() / "elsewhere/wsc").empty());
}

// An output folder inside the build folder whose path with "/.." past it is longer than any path
// the system takes: the walk up goes from the folder opened, at any depth.
TEST_F(HostileFolders, BuildOutputFolderTooDeepToNameItsParentIsRefused)
{
    writeOneItemBuild(folder);
    std::vector<std::string> steps(16, std::string(250, 'd'));
    steps.push_back(std::string(71, 'e'));
    const DeepFolder deep(folder.path() / "build", steps);
    std::string output = "build/" + deep.pathOf("");
    output.pop_back();
    ASSERT_LT(output.size(), std::size_t{PATH_MAX});
    ASSERT_GE((output + "/..").size(), std::size_t{PATH_MAX});
    const std::vector<std::string> sources = namesIn(folder.path() / "build");

    const RunResult result = conv({"build", output});

    expectConvFailed(result, "cannot write into " + output + ": it is inside build, whose items are read");
    EXPECT_EQ(namesIn(folder.path() / "build"), sources);
    EXPECT_TRUE(deep.namesInside().empty());
}

// The run starts in a folder below one it may not search: the walk up from the output folder
// cannot pass that one, so the run cannot tell whether the build folder lies above it, and
// refuses rather than guess.
TEST_F(HostileFolders, BuildOutputFolderBelowAFolderThatCannotBeSearchedIsRefused)
{
    const fs::path start = folder.path() / "closed/start";
    fs::create_directories(start / "wsc");
    writeOneItemBuild(folder, "closed/start/build");
    // Reached through the descriptor, not through the folder closed.
    const int held = ::open(start.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    fs::permissions(folder.path() / "closed", fs::perms::none);
    RunOptions options;
    options.folder = "/proc/self/fd/" + std::to_string(held);
    options.program = Program::tileconv;
    options.invocationName = "tileconv";
    options.unprivileged = true;

    const RunResult result = runTool({"build", "wsc"}, options);

    fs::permissions(folder.path() / "closed", fs::perms::owner_all);
    ::close(held);
    expectConvFailed(result, "cannot write into wsc: cannot tell whether it is inside build: " +
                                 std::string(std::strerror(EACCES)));
    EXPECT_TRUE(namesIn(start / "wsc").empty());
    EXPECT_EQ(namesIn(start / "build"), std::vector<std::string>{"a.c"});
}

// The walk up from the output folder passes a folder the run may search but not read, as a home
// folder's parent often is: each folder above is opened to be searched alone, and the build is
// written.
TEST_F(HostileFolders, BuildOutputFolderBelowAFolderThatCannotBeReadIsWritten)
{
#ifndef O_SEARCH
    if (std::string_view(TILEPORT_PLATFORM) == "posix")
        GTEST_SKIP() << "without O_SEARCH, the POSIX build opens each folder above the output to read it";
#endif
    const fs::path work = folder.path() / "searchOnly/work";
    fs::create_directories(work / "wsc");
    writeOneItemBuild(folder, "searchOnly/work/build");
    giveToUnprivilegedUser(work / "wsc");
    fs::permissions(folder.path() / "searchOnly", fs::perms(0111));
    RunOptions options;
    options.folder = work;
    options.program = Program::tileconv;
    options.invocationName = "tileconv";
    options.unprivileged = true;

    const RunResult result = runTool({"build", "wsc"}, options);

    fs::permissions(folder.path() / "searchOnly", fs::perms::owner_all);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "wsc/a: background from build/a.c, 1 tile and 1 palette: fits in 1024 tiles and 16 "
                             "palettes\nbackgrounds: 1, 1 tile and 1 palette: fit together in 1024 tiles and 16 "
                             "palettes\n1 item converted into wsc\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(namesIn(work / "wsc"), (std::vector<std::string>{"a.h", "a.inc", "a.map", "a.pal", "a.raw"}));
    EXPECT_EQ(namesIn(work / "build"), std::vector<std::string>{"a.c"});
}

class FolderReplacedInABatch : public PausingToolTest, public ::testing::WithParamInterface<bool> {};

// Between two files of one batch, their folder is renamed and a new folder of the same name put
// in its place, with its own file of the second name. Each file is written into the folder that
// held it when it was opened, whether the names are given as relative or absolute paths (then
// both folders are known by the same text), and the first folder's second file stays as it was.
TEST_P(FolderReplacedInABatch, EachFileIsWrittenInTheFolderThatHeldIt)
{
    const bool absolute = GetParam();
    fs::create_directory(folder.path() / "work");
    const Bytes first = variedBytes(slowFileSize);
    const Bytes oldSecond = variedBytes(4096);
    const Bytes newSecond = wordBytes({0x1234, 0x5678, 0x7FFF});
    folder.write("work/first.map", first);
    folder.write("work/second.map", oldSecond);
    const std::string prefix = absolute ? (folder.path() / "work/").string() : std::string("work/");
    fs::path replacement;
    ino_t newSecondInode = 0;

    const RunResult result = runPausedWhileReading(
        folder.path() / "work/first.map", {"-m", prefix + "first.map", "-m", prefix + "second.map"},
        [&](StartedRun&) {
            fs::rename(folder.path() / "work", folder.path() / "moved");
            fs::create_directory(folder.path() / "work");
            newSecondInode = statusOf(folder.write("work/second.map", newSecond)).st_ino;
        });

    EXPECT_EQ(result.output, progress("map", prefix + "first.map") + "Success.\n" +
                                 progress("map", prefix + "second.map") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(holdsBytes(folder.path() / "moved/first.map", convertedBy(mapKind, first)));
    EXPECT_EQ(folder.read("moved/second.map"), oldSecond);
    EXPECT_EQ(folder.read("work/second.map"), convertedBy(mapKind, newSecond));
    EXPECT_NE(statusOf(folder.path() / "work/second.map").st_ino, newSecondInode)
        << "written in place, not replaced";
    EXPECT_EQ(namesIn(folder.path() / "moved"), (std::vector<std::string>{"first.map", "second.map"}));
    EXPECT_EQ(namesIn(folder.path() / "work"), std::vector<std::string>{"second.map"});
}

INSTANTIATE_TEST_SUITE_P(Names, FolderReplacedInABatch, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Absolute" : "Relative"; });

// The file's own path is short enough to open, but its folder with a temporary's name is not.
TEST_F(HostileFolders, FolderWhoseTemporaryNamePassesThePathLimit)
{
    std::vector<std::string> steps(16, std::string(240, 'd'));
    steps.push_back(std::string(229, 'e'));
    const DeepFolder deep(folder.path(), steps);
    deep.write("f.map", sampleMap);
    const std::string name = deep.pathOf("f.map");
    ASSERT_LT(name.size(), std::size_t{PATH_MAX});
    ASSERT_GE(deep.pathOf(".tileport-XXXXXX").size(), std::size_t{PATH_MAX});

    const RunResult result = run({"-m", name});

    EXPECT_EQ(result.output, progress("map", name) + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(deep.read("f.map"), sampleMapConverted);
    EXPECT_EQ(deep.namesInside(), std::vector<std::string>{"f.map"});
}

} // namespace

} // namespace tileport
