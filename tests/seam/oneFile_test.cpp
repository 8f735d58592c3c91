#include "tests/seam/scriptedPlatform.hpp"

#include "rewrite/oneFile.hpp"

#include <gtest/gtest.h>

#include <cerrno>

// Whether two names lead to one file, on folders that ignore case and number each spelling as a
// file of its own, and on those that tell case apart.

namespace tileport {

namespace {

using platform::Answer;
using platform::Step;

struct Names {
    const char* name;
    bool ignoresCase;
    std::vector<const char*> files; // in the folder, as it spells them
    const char* a;
    const char* b;
    std::vector<seam::Scripted> script;
    bool one;
};

void PrintTo(const Names& c, std::ostream* out)
{
    *out << c.name;
}

class OneFile : public testing::TestWithParam<Names> {
protected:
    seam::WorldInUse used_;
};

TEST_P(OneFile, NamesAreOneFileByTheFoldersRule)
{
    const Names& c = GetParam();
    seam::World& w = used_.world;
    w.ignoresCase = c.ignoresCase;
    w.numbersEachSpelling = true;
    for (const char* file : c.files)
        w.addFile(file, {1, 2, 3});
    w.script = c.script;

    EXPECT_EQ(namesOneFile(c.a, c.b), c.one);
    EXPECT_EQ(namesOneFile(c.b, c.a), c.one);
}

const Answer unreadable{Step::failed, EIO};

const Names cases[] = {
    {"OneSpelling", true, {"LEVEL.MAP"}, "LEVEL.MAP", "LEVEL.MAP", {}, true},
    {"TwoSpellingsWhereCaseIsIgnored", true, {"LEVEL.MAP"}, "level.map", "LEVEL.map", {}, true},
    {"TheFoldersSpellingAndAnother", true, {"LEVEL.MAP"}, "LEVEL.MAP", "Level.map", {}, true},
    {"TwoFilesWhereCaseCounts", false, {"LEVEL.MAP", "level.map"}, "level.map", "LEVEL.MAP", {}, false},
    {"TwoNamesWhereCaseIsIgnored", true, {"LEVEL.MAP", "other.map"}, "level.map", "OTHER.map", {}, false},
    {"OneMissing", false, {"LEVEL.MAP"}, "LEVEL.MAP", "level.map", {}, false},
    // An output refused is better than an input lost.
    {"UnlistedFolder", true, {"LEVEL.MAP"}, "level.map", "LEVEL.map", {{"namesIn", 0, unreadable, {}}}, true},
    {"UnopenedFolder", true, {"LEVEL.MAP"}, "level.map", "LEVEL.map", {{"openFolder", 0, unreadable, {}}}, true},
};

INSTANTIATE_TEST_SUITE_P(Spellings, OneFile, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Names>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tileport
