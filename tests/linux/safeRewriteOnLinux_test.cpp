#include "tests/support/contentPatterns.hpp"
#include "tests/support/converterKinds.hpp"
#include "tests/support/linux/injectedFaults.hpp"
#include "tests/support/toolTest.hpp"
#include "tests/support/linux/tracedRun.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using SafeRewrite = ToolTest;

// Whether the caller ignores SIGXFSZ or left it at its default (as a shell's ulimit -f does), a
// write past the file-size limit is a failed write, not the end of the process. A file with a
// second name is written in place, where a write cut short at the limit would leave a mix; so
// too where the file system has no fallocate to refuse the room beforehand.
TEST_F(SafeRewrite, WriteThatFailsPartWayKeepsTheOldContent)
{
    const Bytes before = variedBytes(64 * 1024);
    for (const auto& [secondName, withoutFallocate] : {std::pair{false, false}, {true, false}, {true, true}})
        for (const bool ignoreSignal : {true, false})
            for (const ConverterKind& kind : converterKinds()) {
                SCOPED_TRACE(kind.flag + (ignoreSignal ? ", SIGXFSZ ignored" : ", SIGXFSZ at its default") +
                             (secondName ? ", in place" : "") + (withoutFallocate ? ", without fallocate" : ""));
                const std::string name = "big" + kind.suffix;
                folder.write(name, before);
                std::vector<std::string> names{name};
                if (secondName) {
                    fs::create_hard_link(folder.path() / name, folder.path() / ("other" + kind.suffix));
                    names.push_back("other" + kind.suffix);
                }
                RunOptions options;
                options.fileSizeLimit = 4096;
                options.ignoreFileSizeSignal = ignoreSignal;

                std::optional<InjectedFaults> faults;
                if (withoutFallocate)
                    faults.emplace(std::vector<std::pair<std::string, std::string>>{
                        {"TILEPORT_FAULT_FALLOCATE", std::to_string(EOPNOTSUPP)}});
                const RunResult result = run({kind.flag, name, "-p", "never.pal"}, options);
                faults.reset();

                EXPECT_EQ(result.output, progress(kind.progressKind, name) + kind.writeMessage + "\n");
                EXPECT_EQ(result.exitStatus, 1);
                EXPECT_EQ(folder.read(name), before);
                EXPECT_EQ(folder.names(), names);
                for (const std::string& left : names)
                    fs::remove(folder.path() / left);
            }
}

// A name already taken in the folder is passed over for another, for a new file that is named from
// the start as for one named only before its swap.
TEST_F(SafeRewrite, TakenTemporaryNameIsPassedOver)
{
    const InjectedFaults faults({{"TILEPORT_FAULT_TAKEN", std::to_string(3)}});
    for (const std::size_t size : {std::size_t{4096}, std::size_t{2} << 20}) {
        SCOPED_TRACE(size);
        const Bytes before = variedBytes(size);
        const fs::path file = folder.write("level.map", before);

        const RunResult result = run({"-m", "level.map"});

        EXPECT_EQ(result.output, progress("map", "level.map") + "Success.\n");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(holdsBytes(file, convertedBy(mapKind, before)));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"level.map"});
    }
}

TEST_F(SafeRewrite, ModeOwnerAndGroupAreKept)
{
    for (const mode_t mode : {0640, 0604, 0755, 0600}) {
        SCOPED_TRACE(mode);
        const fs::path file = folder.write("kept.map", sampleMap);
        giveToUnprivilegedUser(file);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const struct stat before = statusOf(file);

        const RunResult result = run({"-m", "kept.map"});

        EXPECT_EQ(result.exitStatus, 0);
        const struct stat after = statusOf(file);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(folder.read("kept.map"), sampleMapConverted);
    }
}

TEST_F(SafeRewrite, WritableFileInReadOnlyFolder)
{
    const fs::path inner = folder.path() / "closed";
    fs::create_directory(inner);
    const fs::path file = folder.write("closed/level.map", sampleMap);
    giveToUnprivilegedUser(file);
    giveToUnprivilegedUser(inner);
    fs::permissions(inner, fs::perms(0555));
    RunOptions options;
    options.unprivileged = true;

    const RunResult result = run({"-m", "closed/level.map"}, options);

    EXPECT_EQ(result.output, progress("map", "closed/level.map") + "Success.\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("closed/level.map"), sampleMapConverted);
    fs::permissions(inner, fs::perms(0755));
    EXPECT_EQ(std::distance(fs::directory_iterator(inner), fs::directory_iterator()), 1);
}

// A new file made by this user could not carry the owner, so the old one is written over.
TEST_F(SafeRewrite, FileOfAnotherOwnerKeepsItsOwner)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to make a file that belongs to another user";
    const fs::path file = folder.write("shared.map", sampleMap);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    giveToUnprivilegedUser(folder.path());
    RunOptions options;
    options.unprivileged = true;

    const RunResult result = run({"-m", "shared.map"}, options);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(folder.read("shared.map"), sampleMapConverted);
    EXPECT_EQ(statusOf(file).st_uid, 0u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"shared.map"});
}

class BrokenOutput : public ToolTest, public ::testing::WithParamInterface<bool> {};

// The conversions do not depend on anyone reading the progress; a closed standard output
// must not let a converted file receive it either.
TEST_P(BrokenOutput, FilesAreConvertedExactly)
{
    folder.write("lvl.map", sampleMap);
    folder.write("lvl.raw", {0x12, 0x34});
    folder.write("lvl.pal", wordBytes({0x7FFF}));
    RunOptions options;
    if (GetParam())
        options.closeOutput = true;
    else
        options.outputFile = "/dev/full";

    const RunResult result = run({"-x", "lvl"}, options);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(folder.read("lvl.map"), sampleMapConverted);
    EXPECT_EQ(folder.read("lvl.raw"), (Bytes{0x21, 0x43}));
    EXPECT_EQ(folder.read("lvl.pal"), wordBytes({0x0FFF}));
}

INSTANTIATE_TEST_SUITE_P(ClosedOrFull, BrokenOutput, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Closed" : "Full"; });

struct ClosedDescriptors {
    std::string name;
    std::vector<int> fds;
};

void PrintTo(const ClosedDescriptors& closed, std::ostream* out)
{
    *out << closed.name;
}

class StartedWithout : public ToolTest, public ::testing::WithParamInterface<ClosedDescriptors> {};

// A descriptor the tool was started without must never become a file it works on: any
// write to standard output or error would land in that file. The tool writes nothing while
// it holds a file open, so the files alone cannot show it; its descriptors, looked at in
// every system call it makes, do.
TEST_P(StartedWithout, NoStandardDescriptorNamesAFileOfTheRun)
{
    folder.write("lvl.map", sampleMap);
    folder.write("lvl.raw", {0x12, 0x34});
    folder.write("lvl.pal", wordBytes({0x7FFF}));
    const std::vector<int>& closed = GetParam().fds;
    std::map<int, std::set<std::string>> named;

    const std::optional<RunResult> result =
        runTracedTool({"-x", "lvl"}, folder.path(), closed, [&](pid_t tool) {
            for (const int fd : closed) {
                std::error_code closedThen;
                const fs::path target = fs::read_symlink(
                    "/proc/" + std::to_string(tool) + "/fd/" + std::to_string(fd), closedThen);
                if (!closedThen)
                    named[fd].insert(target.string());
            }
        });

    if (!result)
        GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
    const std::string inside = fs::canonical(folder.path()).string();
    std::vector<std::string> filesOfTheRun;
    for (const auto& [fd, names] : named)
        for (const std::string& name : names)
            if (name == inside || name.starts_with(inside + "/"))
                filesOfTheRun.push_back(std::to_string(fd) + ": " + name);
    EXPECT_EQ(filesOfTheRun, std::vector<std::string>{}) << "standard descriptors that named a file of the run";
    EXPECT_EQ(result->exitStatus, 0);
    if (std::find(closed.begin(), closed.end(), 1) == closed.end()) {
        EXPECT_EQ(result->output, progress("map", "lvl.map") + "Success.\n" + progress("tileset", "lvl.raw") +
                                      "Success.\n" + progress("palette", "lvl.pal") + "Success.\n");
    }
    EXPECT_EQ(result->errors, "");
    EXPECT_EQ(folder.read("lvl.map"), sampleMapConverted);
    EXPECT_EQ(folder.read("lvl.raw"), (Bytes{0x21, 0x43}));
    EXPECT_EQ(folder.read("lvl.pal"), wordBytes({0x0FFF}));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"lvl.map", "lvl.pal", "lvl.raw"}));
}

INSTANTIATE_TEST_SUITE_P(ClosedStandardDescriptors, StartedWithout,
                         ::testing::Values(ClosedDescriptors{"Output", {1}}, ClosedDescriptors{"Input", {0}},
                                           ClosedDescriptors{"Errors", {2}},
                                           ClosedDescriptors{"AllThree", {0, 1, 2}}),
                         [](const auto& info) { return info.param.name; });

// tileview and tileconv start as tileport does: no standard descriptor they were started without
// becomes an input, an output or its folder.
TEST_P(StartedWithout, NoStandardDescriptorNamesAFileOfTileviewOrTileconv)
{
    folder.write("lvl.map", wordBytes({0, 0, 0}));
    folder.write("lvl.raw", Bytes(32, 0x12));
    folder.write("lvl.pal", Bytes(32, 0x1F));
    folder.write("old.map", {1});
    const std::vector<int>& closed = GetParam().fds;
    const std::string inside = fs::canonical(folder.path()).string();
    struct Run {
        Program program;
        std::vector<std::string> arguments;
    };
    for (const Run& run : {Run{Program::tileview, {"--layout", "gba", "--width", "3", "lvl", "lvl.png"}},
                           Run{Program::tileconv, {"--width", "3", "lvl", "old"}}}) {
        std::set<std::string> filesOfTheRun;
        const std::optional<RunResult> result = runTracedTool(
            run.arguments, folder.path(), closed,
            [&](pid_t tool) {
                for (const int fd : closed) {
                    std::error_code closedThen;
                    const std::string target =
                        fs::read_symlink("/proc/" + std::to_string(tool) + "/fd/" + std::to_string(fd), closedThen)
                            .string();
                    if (!closedThen && (target == inside || target.starts_with(inside + "/")))
                        filesOfTheRun.insert(std::to_string(fd) + ": " + target);
                }
            },
            run.program);
        if (!result)
            GTEST_SKIP() << "this machine does not let a test trace the tool it starts (ptrace refused)";
        EXPECT_EQ(filesOfTheRun, std::set<std::string>{}) << run.arguments.back();
        EXPECT_EQ(result->exitStatus, 0) << run.arguments.back() << ": " << result->errors;
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"lvl.map", "lvl.pal", "lvl.png", "lvl.raw", "old.h",
                                                        "old.inc", "old.map", "old.pal", "old.raw"}));
    EXPECT_EQ(folder.read("old.map").size(), 6u);
}

} // namespace

} // namespace tileport
