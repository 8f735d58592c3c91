#include "tests/seam/scriptedPlatform.hpp"

#include "rewrite/rewrite.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <span>
#include <tuple>

// The rewrite's ladder of ways, each rung reached by the one before it answering "take the next
// way", and each refusal, on a platform whose answers the test chooses.

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;
using platform::Answer;
using platform::Step;
using seam::Scripted;

constexpr Answer nextWay(int error) { return {Step::nextWay, error}; }
constexpr Answer failed(int error) { return {Step::failed, error}; }
// The system's error for the call, as the platform classifies it.
Answer refused(platform::Call call, int error) { return platform::classify(call, error); }
using platform::Call;

constexpr std::size_t small = 4096;
constexpr std::size_t large = (std::size_t{1} << 20) + small; // past the size named from the start

std::vector<unsigned char> oldBytes(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i % 251 + 1);
    return bytes;
}

void invert(std::span<unsigned char> bytes)
{
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(~byte);
}

std::vector<unsigned char> converted(std::size_t size)
{
    std::vector<unsigned char> bytes = oldBytes(size);
    invert(bytes);
    return bytes;
}

// Another program's bytes, as many as the file had: only the bytes tell them from the old.
std::vector<unsigned char> theirs(std::size_t size)
{
    return std::vector<unsigned char>(size, 't');
}

// aside: the name holds nothing, and the one file left, under the temporary's name, is converted.
enum class Leaves : unsigned char { old, converted, theirs, nothing, aside, any };
enum class Where : unsigned char { replaced, inPlace, any };

// From the start of the run, the folder's renames over a file stop half way, as Windows's replace may.
void replacesHalfWay()
{
    seam::world().replacesHalfWay = true;
}

// What another program does: its bytes into the file read (with its times kept as they were, or
// moved on), or its own file put under the name.
void anotherWrites(bool keepTimes)
{
    seam::World& w = seam::world();
    w.writeAsAnother(2, theirs(w.nodes.at(2).bytes.size()), keepTimes);
}

// Root gives the file read to another owner, or only to another group, within the tick of the
// clock that stamps its change time: nothing but the owner or group shows it.
void anotherTakesTheOwner()
{
    seam::world().nodes.at(2).owner = 0;
}

void anotherTakesTheGroup()
{
    seam::world().nodes.at(2).group = 0;
}

void anotherRenamesOver()
{
    seam::World& w = seam::world();
    const std::uint64_t index = w.addFile("theirs", theirs(w.nodes.at(2).bytes.size()));
    w.nodes.at(1).entries.erase("theirs");
    --w.nodes.at(w.at("level.map")).links;
    w.nodes.at(1).entries["level.map"] = index;
}

struct Case {
    const char* name;
    bool whole; // tileview's write of a new file, not a conversion
    std::size_t size;
    std::uint64_t links;
    bool copiesOnWrite;
    bool coarseTimes; // whole seconds, a second ago: within FAT's grain, only the bytes show a change
    std::vector<Scripted> script;
    Outcome outcome;
    int error;
    Leaves leaves;
    Where where;
    std::vector<std::string> made;    // calls made, in this order
    std::vector<std::string> notMade; // calls never made
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

using seam::inOrder;
using seam::traceOf;

// Each case, and again with every read and write moving fewer bytes than asked.
using Shorts = std::tuple<Case, bool>;

class Ladder : public testing::TestWithParam<Shorts> {
protected:
    seam::WorldInUse used_;
};

TEST_P(Ladder, TakesItsWayOrRefusesWithTheFileAsItWas)
{
    const Case& c = std::get<0>(GetParam());
    seam::World& w = used_.world;
    w.copiesOnWrite = c.copiesOnWrite;
    if (std::get<1>(GetParam()))
        w.mostMoved = 1000;
    std::uint64_t read = 0;
    if (!c.whole) {
        read = w.addFile("level.map", oldBytes(c.size), c.links);
        ASSERT_EQ(read, 2u);
        if (c.coarseTimes) {
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            // Not now: a grain of one second would take that as within it too.
            w.nodes.at(read).modified = w.nodes.at(read).changed = {now - 1, 0};
        }
    }
    w.script = c.script;
    RewriteResult result;
    {
        FolderCache folders;
        if (c.whole) {
            const std::vector<unsigned char> content = converted(c.size);
            result = writeWholeFile("level.map", content, folders);
        } else {
            result = rewriteFile("level.map", invert, folders);
        }
    }
    const std::string trace = traceOf(w.trace);
    EXPECT_EQ(result.outcome, c.outcome) << trace;
    EXPECT_EQ(result.error, c.error) << trace;
    const std::uint64_t there = w.at("level.map");
    switch (c.leaves) {
    case Leaves::old: ASSERT_NE(there, 0u); EXPECT_EQ(w.nodes.at(there).bytes, oldBytes(c.size)) << trace; break;
    case Leaves::converted: ASSERT_NE(there, 0u); EXPECT_EQ(w.nodes.at(there).bytes, converted(c.size)) << trace; break;
    case Leaves::theirs: ASSERT_NE(there, 0u); EXPECT_EQ(w.nodes.at(there).bytes, theirs(c.size)) << trace; break;
    case Leaves::nothing: EXPECT_EQ(there, 0u) << trace; break;
    case Leaves::aside:
        EXPECT_EQ(there, 0u) << trace;
        ASSERT_EQ(w.nodes.at(1).entries.size(), 1u) << trace;
        EXPECT_EQ(w.nodes.at(w.nodes.at(1).entries.begin()->second).bytes, converted(c.size)) << trace;
        break;
    case Leaves::any: break;
    }
    if (c.where != Where::any) {
        EXPECT_EQ(there == read, c.where == Where::inPlace) << trace;
    }
    EXPECT_TRUE(inOrder(w.trace, c.made)) << trace;
    for (const std::string& call : c.notMade)
        EXPECT_FALSE(inOrder(w.trace, {call})) << call << " in " << trace;
    // No temporary is left, and no name changes hands nor a byte is written over the file
    // with a signal free to end the run half-way.
    EXPECT_EQ(w.nodes.at(1).entries.size(), c.leaves == Leaves::nothing ? 0u : 1u) << trace;
    EXPECT_EQ(w.holds, 0);
    // Memory is taken ahead only for the piece about to be read, not for a buffer that may stay
    // empty (the old bytes of a file that can only be written).
    for (auto at = w.trace.begin(); at != w.trace.end(); ++at)
        if (at->call == "prefault") {
            EXPECT_TRUE(std::next(at) != w.trace.end() && std::next(at)->call == "readSome") << trace;
        }
    for (const seam::Traced& t : w.trace)
        if (t.call == "createNamed" || t.call == "nameUnnamed" || t.call == "exchange" || t.call == "renameOver" ||
            t.call == "renameToFree" || t.call == "linkAs" || t.call == "remove" || t.call == "writeSomeAt" ||
            t.call == "truncate") {
            EXPECT_TRUE(t.held) << t.call << " in " << trace;
        }
}

// Every rung of the ladder, and what each refusal leaves.
const Case cases[] = {
    {"UnnamedTemporary", false, large, 1, false, false, {}, Outcome::done, 0, Leaves::converted, Where::replaced,
     {"createUnnamed", "nameUnnamed", "exchange", "remove"}, {"createNamed"}},
    {"NamedTemporary", false, small, 1, false, false, {}, Outcome::done, 0, Leaves::converted, Where::replaced,
     {"createNamed", "exchange", "remove"}, {"createUnnamed"}},
    {"NamedWhereNoUnnamed", false, large, 1, false, false, {{"createUnnamed", 0, nextWay(EOPNOTSUPP), {}}},
     Outcome::done, 0, Leaves::converted, Where::replaced, {"createUnnamed", "createNamed", "exchange"}, {}},
    {"NamedAgainWhereTaken", false, small, 1, false, false, {{"createNamed", 1, refused(Call::createFile, EEXIST), {}}},
     Outcome::done, 0, Leaves::converted, Where::replaced, {"createNamed", "createNamed", "exchange"}, {}},
    {"InPlaceWhereNoNewFileAtAll", false, large, 1, false, false,
     {{"createUnnamed", 0, refused(Call::createFile, EROFS), {}}}, Outcome::done, 0, Leaves::converted,
     Where::inPlace, {"createUnnamed", "writeSomeAt"}, {"createNamed"}},
    {"RenameWhereNoSwap", false, small, 1, false, false, {{"exchange", 0, nextWay(EINVAL), {}}}, Outcome::done, 0,
     Leaves::converted, Where::replaced, {"exchange", "statusIn", "renameOver"}, {}},
    {"InPlaceWhereSwapClosedHere", false, small, 1, false, false, {{"exchange", 0, refused(Call::exchange, EXDEV), {}}},
     Outcome::done, 0, Leaves::converted, Where::inPlace, {"exchange", "writeSomeAt"}, {"renameOver"}},
    // A rename over the file that removed it but left the new one under its own name: the new
    // one takes the free name.
    {"RenameHalfDoneThenIntoTheFreeName", false, small, 1, false, false,
     {{"openToConvert", 0, std::nullopt, replacesHalfWay}, {"exchange", 0, nextWay(EINVAL), {}}}, Outcome::done, 0,
     Leaves::converted, Where::replaced, {"exchange", "renameOver", "renameToFree"}, {"writeSomeAt", "remove"}},
    {"InPlaceWhereNoRename", false, small, 1, false, false,
     {{"exchange", 0, nextWay(EINVAL), {}}, {"renameOver", 0, nextWay(EBUSY), {}}}, Outcome::done, 0,
     Leaves::converted, Where::inPlace, {"renameOver", "saveTaken", "writeSomeAt", "giveBackTaken"}, {}},
    {"InPlaceWhereFolderClosed", false, small, 1, false, false, {{"createNamed", 0, refused(Call::createFile, EACCES), {}}},
     Outcome::done, 0, Leaves::converted, Where::inPlace, {"createNamed", "writeSomeAt"}, {"exchange"}},
    {"InPlaceWhereNoIdentity", false, small, 1, false, false, {{"giveIdentity", 0, failed(EPERM), {}}},
     Outcome::done, 0, Leaves::converted, Where::inPlace, {"giveIdentity", "writeSomeAt"}, {"exchange"}},
    {"CloneWhereLinked", false, small, 2, true, false, {}, Outcome::done, 0, Leaves::converted, Where::inPlace,
     {"createUnnamed", "cloneInto"}, {"writeSomeAt", "exchange"}},
    {"WrittenOverWhereNoClone", false, small, 2, true, false, {{"cloneInto", 0, nextWay(EXDEV), {}}},
     Outcome::done, 0, Leaves::converted, Where::inPlace, {"cloneInto", "freeRoom", "allocate", "writeSomeAt"}, {}},
    {"InPlaceWhereFolderKeepsNames", false, large, 1, false, false,
     {{"openToConvert", 0, std::nullopt, [] { seam::world().refusesRenames = true; }}}, Outcome::done, 0,
     Leaves::converted, Where::inPlace, {"refusesRenames", "writeSomeAt"}, {"createUnnamed", "createNamed"}},
    // Where the system cannot say: the folder's flags, the file-size limit, whether overwriting
    // needs room (it may).
    {"SwappedWhereFolderFlagsUnknown", false, small, 1, false, false, {{"refusesRenames", 0, failed(EIO), {}}},
     Outcome::done, 0, Leaves::converted, Where::replaced, {"refusesRenames", "exchange"}, {"writeSomeAt"}},
    {"WrittenOverWhereSizeLimitUnknown", false, small, 2, false, false, {{"withinSizeLimit", 0, failed(EIO), {}}},
     Outcome::done, 0, Leaves::converted, Where::inPlace, {"withinSizeLimit", "writeSomeAt"}, {}},
    {"NoRoomWhereCopyOnWriteUnknown", false, small, 2, false, false,
     {{"overwritingNeedsRoom", 0, failed(EIO), [] { seam::world().room = 0; }}}, Outcome::writeFailed, ENOSPC,
     Leaves::old, Where::inPlace, {"overwritingNeedsRoom", "freeRoom"}, {"writeSomeAt"}},
    // A call a signal interrupted is made again.
    {"InterruptedCallsMadeAgain", false, small, 1, false, false,
     {{"readSome", 1, refused(Call::read, EINTR), {}}, {"writeSome", 1, refused(Call::write, EINTR), {}}}, Outcome::done, 0, Leaves::converted,
     Where::replaced, {"readSome", "readSome", "writeSome", "writeSome", "exchange"}, {}},
    {"InterruptedWritesOverMadeAgain", false, small, 2, false, false,
     {{"readSomeAt", 1, refused(Call::read, EINTR), {}}, {"writeSomeAt", 1, refused(Call::writeAt, EINTR), {}}}, Outcome::done, 0,
     Leaves::converted, Where::inPlace, {"readSomeAt", "writeSomeAt", "writeSomeAt"}, {}},
    // Refusals: the file's bytes as they were.
    {"SwapFails", false, small, 1, false, false, {{"exchange", 0, failed(EIO), {}}}, Outcome::writeFailed, EIO,
     Leaves::old, Where::any, {"exchange"}, {"renameOver", "writeSomeAt"}},
    {"RenameFails", false, small, 1, false, false,
     {{"exchange", 0, nextWay(EINVAL), {}}, {"renameOver", 0, failed(EIO), {}}}, Outcome::writeFailed, EIO,
     Leaves::old, Where::any, {"renameOver"}, {"writeSomeAt"}},
    // Half done and the name then refused: the new bytes are kept under the temporary's name.
    {"RenameHalfDoneAndTheNameRefused", false, small, 1, false, false,
     {{"openToConvert", 0, std::nullopt, replacesHalfWay}, {"exchange", 0, nextWay(EINVAL), {}},
      {"renameToFree", 0, failed(EEXIST), {}}},
     Outcome::writeFailed, EEXIST, Leaves::aside, Where::any, {"renameOver", "renameToFree"}, {"writeSomeAt", "remove"}},
    {"TemporaryFailsToClose", false, small, 1, false, false, {{"closeHandle:new", 0, failed(EIO), {}}},
     Outcome::writeFailed, EIO, Leaves::old, Where::inPlace, {"closeHandle"}, {"exchange", "writeSomeAt"}},
    {"NoRoomToWriteOverCopiesOnWrite", false, small, 2, true, false,
     {{"cloneInto", 0, nextWay(EXDEV), [] { seam::world().room = 0; }}},
     Outcome::writeFailed, ENOSPC, Leaves::old, Where::inPlace, {"freeRoom"}, {"writeSomeAt"}},
    {"NoRoomToReserve", false, small, 2, false, false, {{"allocate", 0, failed(ENOSPC), {}}}, Outcome::writeFailed,
     ENOSPC, Leaves::old, Where::inPlace, {"allocate"}, {"writeSomeAt"}},
    {"WriteInPlaceFails", false, small, 2, false, false, {{"writeSomeAt", 1, failed(EIO), {}}},
     Outcome::writeFailed, EIO, Leaves::old, Where::inPlace, {"writeSomeAt"}, {}},
    {"WriteInPlaceFailsLate", false, small, 2, false, false, {{"reportLateWrites", 0, failed(EIO), {}}},
     Outcome::writeFailed, EIO, Leaves::old, Where::inPlace, {"writeSomeAt", "reportLateWrites", "writeSomeAt"}, {}},
    {"InPlaceFailsToClose", false, small, 2, false, false, {{"closeHandle:old", 0, failed(EIO), {}}},
     Outcome::writeFailed, EIO, Leaves::any, Where::inPlace, {"writeSomeAt", "closeHandle"}, {}},
    // Another program's change between the read and the write: refused, nothing written.
    {"ChangedBeforeTheSwap", false, small, 1, false, false, {{"readSome", 1, std::nullopt, [] { anotherWrites(false); }}},
     Outcome::changed, 0, Leaves::theirs, Where::inPlace, {"readSome"}, {"exchange", "renameOver", "writeSomeAt"}},
    {"ContentChangedBeforeTheSwap", false, small, 1, false, true,
     {{"readSome", 1, std::nullopt, [] { anotherWrites(true); }}}, Outcome::changed, 0, Leaves::theirs,
     Where::inPlace, {"readSome"}, {"exchange", "renameOver", "writeSomeAt"}},
    {"ChangedDuringTheSwap", false, small, 1, false, false, {{"exchange", 1, std::nullopt, [] { anotherWrites(false); }}},
     Outcome::changed, 0, Leaves::theirs, Where::inPlace, {"exchange", "exchange"}, {"writeSomeAt"}},
    {"ContentChangedDuringTheSwap", false, small, 1, false, true,
     {{"exchange", 1, std::nullopt, [] { anotherWrites(true); }}}, Outcome::changed, 0, Leaves::theirs,
     Where::inPlace, {"exchange", "openIn", "exchange"}, {"writeSomeAt"}},
    // Their file put back by a rename over the new one that only removed the new one: it is
    // given its name again.
    {"ChangedDuringTheSwapPutBackHalfWay", false, small, 1, false, false,
     {{"openToConvert", 0, std::nullopt, replacesHalfWay}, {"exchange", 1, std::nullopt, [] { anotherWrites(false); }},
      {"exchange", 2, failed(EIO), {}}},
     Outcome::changed, 0, Leaves::theirs, Where::inPlace, {"exchange", "exchange", "renameOver", "renameToFree"},
     {"writeSomeAt"}},
    {"ChangedBeforeInPlace", false, small, 2, false, false, {{"readSome", 1, std::nullopt, [] { anotherWrites(false); }}},
     Outcome::changed, 0, Leaves::theirs, Where::inPlace, {"readSome"}, {"writeSomeAt", "allocate", "cloneInto"}},
    {"ContentChangedBeforeInPlace", false, small, 2, false, true,
     {{"readSome", 1, std::nullopt, [] { anotherWrites(true); }}}, Outcome::changed, 0, Leaves::theirs,
     Where::inPlace, {"readSome"}, {"writeSomeAt", "allocate"}},
    {"OwnerChangedBeforeInPlace", false, small, 2, false, false, {{"readSome", 1, std::nullopt, anotherTakesTheOwner}},
     Outcome::changed, 0, Leaves::old, Where::inPlace, {"readSome"}, {"writeSomeAt", "allocate"}},
    {"GroupChangedBeforeInPlace", false, small, 2, false, false, {{"readSome", 1, std::nullopt, anotherTakesTheGroup}},
     Outcome::changed, 0, Leaves::old, Where::inPlace, {"readSome"}, {"writeSomeAt", "allocate"}},
    {"OwnerChangedDuringTheSwap", false, small, 1, false, false, {{"exchange", 1, std::nullopt, anotherTakesTheOwner}},
     Outcome::changed, 0, Leaves::old, Where::inPlace, {"exchange", "exchange"}, {"writeSomeAt"}},
    {"GroupChangedDuringTheSwap", false, small, 1, false, false, {{"exchange", 1, std::nullopt, anotherTakesTheGroup}},
     Outcome::changed, 0, Leaves::old, Where::inPlace, {"exchange", "exchange"}, {"writeSomeAt"}},
    {"RenamedOverBeforeThePlainRename", false, small, 1, false, false,
     {{"exchange", 0, nextWay(EINVAL), anotherRenamesOver}}, Outcome::changed, 0, Leaves::theirs, Where::replaced,
     {"exchange", "statusIn"}, {"renameOver", "writeSomeAt"}},
    // A new output of tileview's.
    {"NewOutputNamedUnnamed", true, small, 1, false, false, {}, Outcome::done, 0, Leaves::converted, Where::any,
     {"createUnnamed", "reportLateWrites", "nameUnnamed"}, {"createNamed"}},
    {"NewOutputRenamedToFree", true, small, 1, false, false, {{"createUnnamed", 0, nextWay(EOPNOTSUPP), {}}},
     Outcome::done, 0, Leaves::converted, Where::any, {"createNamed", "renameToFree"}, {"linkAs"}},
    {"NewOutputLinked", true, small, 1, false, false,
     {{"createUnnamed", 0, nextWay(EOPNOTSUPP), {}}, {"renameToFree", 0, nextWay(EINVAL), {}}}, Outcome::done, 0,
     Leaves::converted, Where::any, {"createNamed", "renameToFree", "linkAs", "remove"}, {}},
    {"NewOutputByFreeName", true, small, 1, false, false,
     {{"createUnnamed", 0, nextWay(EOPNOTSUPP), {}}, {"renameToFree", 0, nextWay(EINVAL), {}},
      {"linkAs", 0, nextWay(EPERM), {}}},
     Outcome::done, 0, Leaves::converted, Where::any, {"linkAs", "remove", "createNamed"}, {}},
    {"NewOutputUnnamedThenByFreeName", true, small, 1, false, false, {{"nameUnnamed", 0, nextWay(ENOENT), {}}},
     Outcome::done, 0, Leaves::converted, Where::any, {"nameUnnamed", "createNamed"}, {}},
    {"NewOutputFailsToCloseUnderFreeName", true, small, 1, false, false,
     {{"nameUnnamed", 0, nextWay(ENOENT), {}}, {"closeHandle:new", 2, failed(EIO), {}}}, Outcome::writeFailed, EIO,
     Leaves::nothing, Where::any, {"createNamed", "closeHandle", "remove"}, {}},
    {"NewOutputWriteFailsUnderFreeName", true, small, 1, false, false,
     {{"nameUnnamed", 0, nextWay(ENOENT), {}}, {"writeSome:named", 1, failed(EIO), {}}}, Outcome::writeFailed, EIO,
     Leaves::nothing, Where::any, {"createNamed", "remove"}, {}},
    {"NewOutputFailsToCloseBeforeRename", true, small, 1, false, false,
     {{"createUnnamed", 0, nextWay(EOPNOTSUPP), {}}, {"closeHandle:new", 1, failed(EIO), {}}}, Outcome::writeFailed,
     EIO, Leaves::nothing, Where::any, {"createNamed", "closeHandle"}, {"renameToFree"}},
    {"NewOutputFailsToCloseOnceNamed", true, small, 1, false, false, {{"closeHandle:new", 1, failed(EIO), {}}},
     Outcome::writeFailed, EIO, Leaves::any, Where::any, {"nameUnnamed", "closeHandle"}, {}},
};

// Where the file system cannot allocate ahead, each block of a file written in place that may be
// a hole gets its zero written again before any new byte, so that a disk with no room left fails
// the run before the file changes.
TEST(HolesWrittenOver, AreAllocatedBeforeTheFirstNewByte)
{
    seam::WorldInUse used;
    seam::World& w = used.world;
    std::vector<unsigned char> holes = oldBytes(4 * small);
    for (const std::size_t block : {1, 3})
        std::fill_n(holes.begin() + static_cast<std::ptrdiff_t>(block * small), small, 0);
    const std::uint64_t file = w.addFile("level.map", holes, 2);
    std::vector<bool> unchangedByEachWrite;
    w.script = {{"allocate", 0, nextWay(EOPNOTSUPP), {}},
                {"writeSomeAt", 0, std::nullopt, [&] { unchangedByEachWrite.push_back(w.nodes.at(file).bytes == holes); }}};
    RewriteResult result;
    {
        FolderCache folders;
        result = rewriteFile("level.map", invert, folders);
    }
    EXPECT_TRUE(result.ok()) << traceOf(w.trace);
    invert(holes);
    EXPECT_EQ(w.nodes.at(file).bytes, holes);
    EXPECT_EQ(unchangedByEachWrite, (std::vector<bool>{true, true, false})) << traceOf(w.trace);
}

INSTANTIATE_TEST_SUITE_P(Rewrite, Ladder, testing::Combine(testing::ValuesIn(cases), testing::Bool()),
                         [](const testing::TestParamInfo<Shorts>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "InShortTransfers" : "");
                         });

// A folder that ignores case keeps the file under its own spelling whichever way the new bytes
// reach it; one that tells case apart leaves a file of the other spelling alone.
struct Spelling {
    const char* name;
    bool ignoresCase;
    std::size_t size;
    std::vector<Scripted> script;
    Outcome outcome;
    int error;
    Leaves leaves;
};

void PrintTo(const Spelling& c, std::ostream* out)
{
    *out << c.name;
}

class KeptSpelling : public testing::TestWithParam<Spelling> {
protected:
    seam::WorldInUse used_;
};

TEST_P(KeptSpelling, FileKeepsTheFoldersSpellingOfItsName)
{
    const Spelling& c = GetParam();
    seam::World& w = used_.world;
    w.ignoresCase = c.ignoresCase;
    // Given as level.map; the folder spells it Level.MAP, or holds it apart from LEVEL.MAP, which
    // the name with every letter's case turned over finds too.
    const std::string other = c.ignoresCase ? "Level.MAP" : "LEVEL.MAP";
    w.addFile(other, c.ignoresCase ? oldBytes(c.size) : theirs(c.size));
    if (!c.ignoresCase)
        w.addFile("level.map", oldBytes(c.size));
    w.script = c.script;
    RewriteResult result;
    {
        FolderCache folders;
        result = rewriteFile("level.map", invert, folders);
    }
    const std::string trace = traceOf(w.trace);
    EXPECT_EQ(result.outcome, c.outcome) << trace;
    EXPECT_EQ(result.error, c.error) << trace;
    const seam::Entries& entries = w.nodes.at(1).entries;
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.first);
    const std::string ours = c.ignoresCase ? other : "level.map";
    const std::vector<std::string> expected =
        c.ignoresCase ? std::vector<std::string>{other} : std::vector<std::string>{other, "level.map"};
    EXPECT_EQ(names, expected) << trace;
    ASSERT_EQ(entries.count(ours), 1u) << trace;
    EXPECT_EQ(w.nodes.at(entries.at(ours)).bytes, c.leaves == Leaves::old ? oldBytes(c.size) : converted(c.size))
        << trace;
    if (!c.ignoresCase) {
        EXPECT_EQ(w.nodes.at(entries.at(other)).bytes, theirs(c.size)) << trace;
    }
}

const Spelling spellings[] = {
    {"SwappedUnnamed", true, large, {}, Outcome::done, 0, Leaves::converted},
    {"SwappedNamed", true, small, {}, Outcome::done, 0, Leaves::converted},
    {"RenamedWhereNoSwap", true, small, {{"exchange", 0, nextWay(EINVAL), {}}}, Outcome::done, 0,
     Leaves::converted},
    {"InPlaceWhereFolderClosed", true, small, {{"createNamed", 0, refused(Call::createFile, EACCES), {}}}, Outcome::done, 0,
     Leaves::converted},
    // The file was closed for the rename under the folder's spelling: no write in place after it.
    {"RefusedWhereNoRename", true, small, {{"exchange", 0, nextWay(EINVAL), {}}, {"renameOver", 0, nextWay(EBUSY), {}}},
     Outcome::writeFailed, EBUSY, Leaves::old},
    {"RenamedHalfWayThenUnderTheFoldersSpelling", true, small,
     {{"openToConvert", 0, std::nullopt, replacesHalfWay}, {"exchange", 0, nextWay(EINVAL), {}}}, Outcome::done, 0,
     Leaves::converted},
    {"BothSpellingsWhereCaseCounts", false, small, {}, Outcome::done, 0, Leaves::converted},
    {"BothSpellingsRenamedWhereNoSwap", false, small, {{"exchange", 0, nextWay(EINVAL), {}}}, Outcome::done, 0,
     Leaves::converted},
};

// A look that fails for another reason than a missing name says nothing of the folder: the next
// file of a batch there is still looked for under its folder's spelling.
TEST(KeptSpellingInABatch, AFailedLookLeavesTheFolderCaseBlind)
{
    seam::WorldInUse used;
    seam::World& w = used.world;
    w.ignoresCase = true;
    w.addFile("Level.MAP", oldBytes(small));
    w.addFile("Other.MAP", oldBytes(small));
    // The first file's name found, then its name turned over not looked up.
    w.script = {{"statusIn", 2, failed(EIO), {}}};
    {
        FolderCache folders;
        EXPECT_TRUE(rewriteFile("level.map", invert, folders).ok()) << traceOf(w.trace);
        EXPECT_TRUE(rewriteFile("other.map", invert, folders).ok()) << traceOf(w.trace);
    }
    const seam::Entries& entries = w.nodes.at(1).entries;
    EXPECT_EQ(entries.count("Other.MAP"), 1u) << traceOf(w.trace);
    EXPECT_EQ(w.nodes.at(w.at("other.map")).bytes, converted(small));
}

// A folder that ignores case yet holds two names the same but for case, as Wine's on a folder of
// Linux's: a replace there removes the file, then finds the other under its name and leaves the
// new one aside. The file is written in place instead, the other left alone; a conversion and
// tileview's write alike, and again where the name given is neither of the two.
struct Twin {
    const char* name;
    bool whole;
    const char* given;
};

class BesideATwin : public testing::TestWithParam<Twin> {
protected:
    seam::WorldInUse used_;
};

TEST_P(BesideATwin, FileIsWrittenInPlaceAndTheOtherLeftAlone)
{
    const Twin& c = GetParam();
    seam::World& w = used_.world;
    w.ignoresCase = true;
    w.replacesHalfWay = true;
    const std::uint64_t lower = w.addFile("level.map", oldBytes(small));
    const std::uint64_t upper = w.addFile("LEVEL.MAP", oldBytes(small));
    // The file the name given finds is the one written.
    const std::uint64_t ours = w.at(c.given);
    const std::uint64_t other = ours == lower ? upper : lower;
    w.script = {{"exchange", 0, nextWay(EINVAL), {}}};
    RewriteResult result;
    {
        FolderCache folders;
        const std::vector<unsigned char> content = converted(small);
        result = c.whole ? writeWholeFile(c.given, content, folders) : rewriteFile(c.given, invert, folders);
    }
    const std::string trace = traceOf(w.trace);
    EXPECT_TRUE(result.ok()) << trace;
    const seam::Entries expected{{"LEVEL.MAP", upper}, {"level.map", lower}};
    EXPECT_EQ(w.nodes.at(1).entries, expected) << trace;
    EXPECT_EQ(w.nodes.at(ours).bytes, converted(small)) << trace;
    EXPECT_EQ(w.nodes.at(other).bytes, oldBytes(small)) << trace;
    EXPECT_FALSE(inOrder(w.trace, {"renameOver"})) << trace;
}

const Twin twins[] = {
    {"Converted", false, "level.map"},
    {"Written", true, "level.map"},
    {"ConvertedUnderAThirdSpelling", false, "Level.map"},
};

INSTANTIATE_TEST_SUITE_P(Rewrite, BesideATwin, testing::ValuesIn(twins),
                         [](const testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Rewrite, KeptSpelling, testing::ValuesIn(spellings),
                         [](const testing::TestParamInfo<Spelling>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tileport
