// What tileview adds to a message or says beside a picture so that the user knows what to do
// next: a group named as one of its files, and a map of more than one screen drawn at the
// default width of 32 cells.
#include "tests/support/romGroups.hpp"
#include "tests/support/toolTest.hpp"

namespace tileport {

namespace {

class Advice : public ToolTest {};

struct NamingCase {
    std::vector<std::string> arguments;
    std::string errors;
};

TEST_F(Advice, GroupNamedWithASuffixIsToldToDropIt)
{
    randomRomGroup(32, 32).writeTo(folder, "g");
    // Named x.map, its map found: what is missing is another file, and nothing is added.
    randomRomGroup(32, 32).writeTo(folder, "x.map");
    std::filesystem::remove(folder.path() / "x.map.raw");
    const std::string missing = ": No such file or directory";
    const std::string advice = "; a group is named without its suffix: g\n";
    const std::vector<NamingCase> cases{
        {{"--layout", "wsc", "g.map", "out.png"}, "tileview: cannot read g.map.map" + missing + advice},
        {{"--rom", "g.raw", "out.wsc"}, "tileview: cannot read g.raw.map" + missing + advice},
        {{"--compare", "g", "g.pal"}, "tileview: cannot read g.pal.map" + missing + advice},
        {{"--layout", "wsc", "g.png", "out.png"}, "tileview: cannot read g.png.map" + missing + "\n"},
        {{"--layout", "wsc", ".map", "out.png"}, "tileview: cannot read .map.map" + missing + "\n"},
        {{"--layout", "wsc", "x.map", "out.png"}, "tileview: cannot read x.map.raw" + missing + "\n"},
    };
    for (const auto& [arguments, errors] : cases) {
        SCOPED_TRACE(arguments[2]);
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.wsc"));
}

const std::string blocksNote =
    "tileview: note: g.map holds 4096 entries, not the 1024 of one 32 x 32-cell screen, and is read 32 cells "
    "wide; its size allows --width 8, 16, 32, 64, 128, 256, 512 or 1024, or a map stored in screen blocks "
    "--blocks with --width 32, 64 or 128\n";

struct WidthCase {
    std::string what;
    RomGroup group;
    std::vector<std::string> options;
    std::string errors;
    int exitStatus;
};

// The note is said once, beside the picture or ROM image it is made with, and changes no status.
TEST_F(Advice, MapOfAnotherSizeAtTheDefaultWidthNamesTheWidthsItAllows)
{
    const RomGroup blocks = inScreenBlocks(randomRomGroup(64, 64));
    const std::vector<WidthCase> cases{
        {"picture of a map in blocks", blocks, {"--layout", "wsc"}, blocksNote, 0},
        {"ROM image of a map in blocks", blocks, {"--rom"}, blocksNote, 0},
        {"--blocks without a width", blocks, {"--rom", "--blocks"}, blocksNote, 0},
        {"width given", blocks, {"--rom", "--width", "64", "--blocks"}, "", 0},
        {"width 32 given", blocks, {"--rom", "--width", "32"}, "", 0},
        {"30 x 20", randomRomGroup(30, 20), {"--layout", "wsc"},
         "tileview: note: g.map holds 600 entries, not the 1024 of one 32 x 32-cell screen, and is read 32 cells "
         "wide; its size allows --width 8, 10, 12, 15, 20, 24, 25, 30, 40, 50, 60, 75, 100, 120, 150, 200, 300 or "
         "600\n"
         "tileview: g.map holds 600 entries, not a multiple of the width of 32 cells\n",
         1},
        // Too small for any width listed otherwise.
        {"2 x 2", randomRomGroup(2, 2), {"--rom"},
         "tileview: note: g.map holds 4 entries, not the 1024 of one 32 x 32-cell screen, and is read 32 cells "
         "wide; its size allows --width 1, 2 or 4\n"
         "tileview: g.map holds 4 entries, not a multiple of the width of 32 cells\n",
         1},
        {"one screen", randomRomGroup(32, 32), {"--rom"}, "", 0},
        // Whole rows of 32 within one screen are the top of it.
        {"32 x 20", randomRomGroup(32, 20), {"--rom"}, "", 0},
    };
    for (const auto& [what, group, options, errors, exitStatus] : cases) {
        SCOPED_TRACE(what);
        group.writeTo(folder, "g");
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"g", "out"});
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, exitStatus);
        EXPECT_EQ(std::filesystem::exists(folder.path() / "out"), exitStatus == 0);
        std::filesystem::remove(folder.path() / "out");
    }
}

// Screens that are the same are the same at any width: only a difference brings the note.
TEST_F(Advice, CompareNotesTheWidthOnlyWhenTheScreensDiffer)
{
    const RomGroup blocks = inScreenBlocks(randomRomGroup(64, 64));
    blocks.writeTo(folder, "gba");
    blocks.writeTo(folder, "wsc");
    ASSERT_EQ(run({"-x", "wsc"}).exitStatus, 0);
    const RunResult same = view({"--compare", "gba", "wsc"});
    EXPECT_EQ(same.errors, "");
    EXPECT_EQ(same.exitStatus, 0);

    Bytes map = folder.read("wsc.map");
    map[2 * 100] ^= 0x01;
    folder.write("wsc.map", map);
    const RunResult differing = view({"--compare", "gba", "wsc"});
    const std::string note = std::string(blocksNote).replace(0, 21, "tileview: note: gba.map");
    // The report of the difference, then the note, once.
    ASSERT_GT(differing.errors.size(), note.size());
    EXPECT_EQ(differing.errors.substr(differing.errors.size() - note.size()), note);
    EXPECT_EQ(differing.errors.find("tileview: note:"), differing.errors.size() - note.size());
    EXPECT_EQ(differing.errors.rfind("tileview: wsc: 1 of 4096 cells differ", 0), 0u) << differing.errors;
    EXPECT_EQ(differing.exitStatus, 1);
}

} // namespace

} // namespace tileport
