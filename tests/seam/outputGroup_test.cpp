#include "tests/seam/scriptedPlatform.hpp"

#include "rewrite/outputGroup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>

// A group of files written all or none, on a platform whose answers the test chooses: each way of
// placing a file, and a place that fails, which puts back every file placed before it.

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;
using platform::Answer;
using platform::Step;
using seam::Scripted;

constexpr Answer nextWay(int error) { return {Step::nextWay, error}; }
constexpr Answer failed(int error) { return {Step::failed, error}; }

constexpr std::array<const char*, 3> names{"out.map", "out.raw", "out.pal"};

std::vector<unsigned char> oldBytesOf(std::size_t i)
{
    return std::vector<unsigned char>(10 + i, static_cast<unsigned char>('a' + i));
}

std::vector<unsigned char> newBytesOf(std::size_t i)
{
    return std::vector<unsigned char>(20 + i, static_cast<unsigned char>('A' + i));
}

enum class Leaves : unsigned char { old, converted, mapAndTilesNew };

struct Case {
    const char* name;
    bool filesThere;         // the old group is there (else the files are new)
    std::uint64_t mapLinks;  // 2: the map has a second link, and is written over in place
    bool lockThere;          // another run's lock
    std::vector<Scripted> script;
    Outcome outcome;
    int error;
    std::size_t output;      // the file the failure is of
    Leaves leaves;
    std::vector<std::size_t> leftNew;
    std::vector<std::string> made; // calls made, in this order
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

using seam::inOrder;
using seam::traceOf;

class Group : public testing::TestWithParam<Case> {
protected:
    seam::WorldInUse used_;
};

TEST_P(Group, IsWrittenWholeOrPutBack)
{
    const Case& c = GetParam();
    seam::World& w = used_.world;
    if (c.filesThere)
        for (std::size_t i = 0; i < names.size(); ++i)
            w.addFile(names[i], oldBytesOf(i), i == 0 ? c.mapLinks : 1);
    if (c.lockThere)
        w.addFile("out.lock", {});
    w.script = c.script;
    std::array<std::vector<unsigned char>, 3> contents{newBytesOf(0), newBytesOf(1), newBytesOf(2)};
    std::vector<OutputFile> files;
    for (std::size_t i = 0; i < names.size(); ++i)
        files.push_back({names[i], contents[i]});
    GroupWritten written;
    {
        FolderCache folders;
        written = writeGroup(files, "out.lock", ".tileconv-", folders);
    }
    const std::string trace = traceOf(w.trace);
    EXPECT_EQ(written.result.outcome, c.outcome) << trace;
    EXPECT_EQ(written.result.error, c.error) << trace;
    EXPECT_EQ(written.locked, c.lockThere);
    if (!written.ok()) {
        EXPECT_EQ(written.output, c.output) << trace;
    }
    std::vector<std::size_t> leftNew;
    for (const GroupWritten::LeftNew& left : written.leftNew)
        leftNew.push_back(left.output);
    std::sort(leftNew.begin(), leftNew.end());
    EXPECT_EQ(leftNew, c.leftNew) << trace;
    // Every file as it was, or every one new; only the mixes a put back cannot undo are left.
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::uint64_t there = w.at(names[i]);
        const bool isNew = c.leaves == Leaves::converted || (c.leaves == Leaves::mapAndTilesNew && i < 2);
        if (isNew) {
            ASSERT_NE(there, 0u) << trace;
            EXPECT_EQ(w.nodes.at(there).bytes, newBytesOf(i)) << trace;
        } else if (c.filesThere) {
            ASSERT_NE(there, 0u) << trace;
            EXPECT_EQ(w.nodes.at(there).bytes, oldBytesOf(i)) << trace;
        } else {
            EXPECT_EQ(there, 0u) << trace;
        }
    }
    // No temporary, no kept old file, no lock of this run's is left.
    std::size_t expectedEntries = c.lockThere ? 1 : 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        expectedEntries += w.at(names[i]) != 0 ? 1 : 0;
    EXPECT_EQ(w.nodes.at(1).entries.size(), expectedEntries) << trace;
    EXPECT_EQ(w.holds, 0);
    EXPECT_TRUE(inOrder(w.trace, c.made)) << trace;
    // Nothing changes hands with a signal free to end the run between two places.
    for (const seam::Traced& t : w.trace)
        if (t.call == "createNamed" || t.call == "nameUnnamed" || t.call == "exchange" || t.call == "renameOver" ||
            t.call == "renameToFree" || t.call == "linkAs" || t.call == "remove" || t.call == "writeSomeAt") {
            EXPECT_TRUE(t.held) << t.call << " in " << trace;
        }
}

const Case cases[] = {
    // Every file swapped with its old one, which is removed only once the last is placed.
    {"Swapped", true, 1, false, {}, Outcome::done, 0, 0, Leaves::converted, {},
     {"createNamed", "createNamed", "createNamed", "createNamed", "exchange", "exchange", "exchange", "remove",
      "remove", "remove", "remove"}},
    {"ThirdSwapFailsPuttingBackTheOthers", true, 1, false, {{"exchange", 3, failed(EIO), {}}}, Outcome::writeFailed,
     EIO, 2, Leaves::old, {}, {"exchange", "exchange", "exchange", "exchange", "exchange"}},
    // Where there is no swap: a second link keeps each old file until the last rename.
    {"RenamedKeepingTheOld", true, 1, false, {{"exchange", 0, nextWay(EINVAL), {}}}, Outcome::done, 0, 0,
     Leaves::converted, {}, {"linkAs", "renameOver", "linkAs", "renameOver", "linkAs", "renameOver", "remove"}},
    {"ThirdRenameFailsRenamingTheOldBack", true, 1, false,
     {{"exchange", 0, nextWay(EINVAL), {}}, {"renameOver", 3, failed(EIO), {}}}, Outcome::writeFailed, EIO, 2,
     Leaves::old, {}, {"renameOver", "renameOver", "renameOver", "renameOver", "renameOver"}},
    // Another program's write of the third file (its bytes as they were, its times moved on)
    // once the second is placed.
    {"ThirdChangedPuttingBackTheOthers", true, 1, false,
     {{"exchange", 2, std::nullopt, [] { seam::world().writeAsAnother(4, oldBytesOf(2)); }}}, Outcome::changed, 0, 2,
     Leaves::old, {}, {"exchange", "exchange", "exchange", "exchange"}},
    // New files: each name given while free, and taken away again.
    {"NewFiles", false, 1, false, {}, Outcome::done, 0, 0, Leaves::converted, {},
     {"createUnnamed", "createUnnamed", "createUnnamed", "nameUnnamed", "nameUnnamed", "nameUnnamed"}},
    {"ThirdNewFileFailsRemovingTheOthers", false, 1, false, {{"nameUnnamed", 3, failed(EIO), {}}},
     Outcome::writeFailed, EIO, 2, Leaves::old, {}, {"nameUnnamed", "nameUnnamed", "nameUnnamed", "remove", "remove"}},
    // A file written in place is written once the others have their names, while they can still
    // be put back.
    {"InPlaceLast", true, 2, false, {}, Outcome::done, 0, 0, Leaves::converted, {},
     {"exchange", "exchange", "writeSomeAt", "remove"}},
    {"InPlaceFailsPuttingBackTheOthers", true, 2, false, {{"allocate", 0, failed(ENOSPC), {}}},
     Outcome::writeFailed, ENOSPC, 0, Leaves::old, {}, {"exchange", "exchange", "allocate", "exchange", "exchange"}},
    // No second names for the old files: renamed over last, and not put back.
    {"NoSecondNamesLeavesTheRenamedNew", true, 1, false,
     {{"exchange", 0, nextWay(EINVAL), {}}, {"linkAs", 0, nextWay(EPERM), {}}, {"renameOver", 3, failed(EIO), {}}},
     Outcome::writeFailed, EIO, 2, Leaves::mapAndTilesNew, {0, 1}, {"renameOver", "renameOver", "renameOver"}},
    // Another run's lock: nothing made at all.
    {"LockHeld", true, 1, true, {}, Outcome::writeFailed, EEXIST, 0, Leaves::old, {}, {"createNamed"}},
};

INSTANTIATE_TEST_SUITE_P(Outputs, Group, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tileport
