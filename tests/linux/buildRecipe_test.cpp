// examples/Makefile, the recipe docs/build-recipe.md gives for a build: each file converted exactly
// once, from copies, checked with tileview --compare, then used by a rule of its own (a ROM
// image); a missing or out-of-date output has its group made again; a failed or killed make
// leaves nothing that a later make takes as done; groups of other widths, in screen blocks, or
// kept read-only build too, groups given tileconv's settings are made by tileconv, and sprite
// sheets are converted and shown over the background they go with.
#include "tests/support/arraySources.hpp"
#include "tests/support/linux/onPath.hpp"
#include "tests/support/romGroups.hpp"
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tileport {

namespace fs = std::filesystem;

namespace {

const char* const suffixes[] = {".map", ".raw", ".pal"};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The recipe runs on copies of the example group in src/, so that no fault of it can reach
// examples/, and writes into out/.
class BuildRecipe : public ToolTest {
protected:
    void SetUp() override
    {
        make = findOnPath("make");
        if (make.empty())
            GTEST_SKIP() << "make is not on the PATH";
        fs::create_directory(folder.path() / "src");
        copyExampleGroup(folder.path() / "src");
        // A copy, which a user other than root can read wherever the checkout is.
        fs::copy_file(fs::path(TILEPORT_SOURCE_DIR) / "examples" / "Makefile", folder.path() / "Makefile");
    }

    RunResult runMake(const std::vector<std::string>& more = {}, bool unprivileged = false) const
    {
        std::vector<std::string> arguments{"-C", (folder.path() / "src").string(),
                                           "-f", (folder.path() / "Makefile").string(),
                                           "--no-print-directory", "BUILD=" + (folder.path() / "out").string(),
                                           "TILEPORT=" + toolCommand(Program::tileport, unprivileged),
                                           "TILEVIEW=" + toolCommand(Program::tileview, unprivileged),
                                           "TILECONV=" + toolCommand(Program::tileconv, unprivileged)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        RunOptions options;
        options.otherProgram = make;
        options.invocationName = "make";
        options.unprivileged = unprivileged;
        return run(arguments, options);
    }

    // A make that converted the group: each file once, the map named where it was converted.
    void expectConverted(const RunResult& result) const
    {
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        EXPECT_EQ(occurrences(result.output, "Converting"), 3u) << result.output;
        EXPECT_EQ(occurrences(result.output, "Converting map file " + (folder.path() / "out").string() +
                                                 "/demo.tmp/demo.map...   Success.\n"),
                  1u)
            << result.output;
        expectConvertedOnce();
    }

    // out/ holds the group and its ROM image and nothing else, each file the current source
    // converted once, a file of its own (a link would have converted the source with it), and
    // the image the one tileview makes of them.
    void expectConvertedOnce(const std::vector<std::string>& groups = {"demo"},
                             const std::map<std::string, std::vector<std::string>>& shapes = {}) const
    {
        fs::remove_all(folder.path() / "once");
        fs::create_directory(folder.path() / "once");
        std::vector<std::string> names;
        for (const std::string& group : groups) {
            for (const char* suffix : suffixes) {
                fs::copy_file(folder.path() / "src" / (group + suffix), folder.path() / "once" / (group + suffix));
                // Sources kept read-only give read-only copies, which only root could convert.
                fs::permissions(folder.path() / "once" / (group + suffix), fs::perms::owner_write,
                                fs::perm_options::add);
                names.push_back(group + suffix);
            }
            names.push_back(group + ".wsc");
            ASSERT_EQ(run({"-x", "once/" + group}).exitStatus, 0);
            std::vector<std::string> rom{"--rom"};
            if (const auto shape = shapes.find(group); shape != shapes.end())
                rom.insert(rom.end(), shape->second.begin(), shape->second.end());
            rom.insert(rom.end(), {"once/" + group, "once/" + group + ".wsc"});
            ASSERT_EQ(view(rom).exitStatus, 0);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(namesIn(folder.path() / "out"), names);
        for (const std::string& name : names) {
            EXPECT_EQ(folder.read("out/" + name), folder.read("once/" + name)) << name;
            const struct stat status = statusOf(folder.path() / "out" / name);
            EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
            EXPECT_EQ(status.st_nlink, 1u) << name;
        }
    }

    void expectNothingToDo() const
    {
        const RunResult again = runMake();
        EXPECT_EQ(again.exitStatus, 0) << again.errors;
        EXPECT_EQ(occurrences(again.output, "tileport"), 0u) << again.output;
        EXPECT_EQ(occurrences(again.output, "tileview"), 0u) << again.output;
        EXPECT_EQ(occurrences(again.output, "tileconv"), 0u) << again.output;
        EXPECT_EQ(occurrences(again.output, "rm "), 0u) << again.output;
        EXPECT_EQ(runMake({"-q"}).exitStatus, 0) << "make -q: not up to date";
    }

    // An executable shell script in the test's folder, to stand in for one of the tools.
    fs::path script(const std::string& name, const std::string& body) const
    {
        const fs::path file = folder.path() / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        fs::permissions(file, fs::perms(0755));
        return file;
    }

    fs::path make;
};

TEST_F(BuildRecipe, ConvertsEachFileOnceFromCopiesAndASecondMakeDoesNothing)
{
    const Bytes sourceMap = folder.read("src/demo.map");
    const auto sourcesBefore = fs::last_write_time(folder.path() / "src" / "demo.map");
    const RunResult first = runMake();
    expectConverted(first);
    EXPECT_EQ(first.errors, "");

    expectNothingToDo();
    expectConvertedOnce();
    EXPECT_EQ(folder.read("src/demo.map"), sourceMap);
    EXPECT_EQ(fs::last_write_time(folder.path() / "src" / "demo.map"), sourcesBefore);
    EXPECT_EQ(statusOf(folder.path() / "src" / "demo.map").st_nlink, 1u);
}

// A missing output or one older than its sources has the whole group made again from fresh
// copies, never the other files converted a second time.
TEST_F(BuildRecipe, AMissingOrOutOfDateOutputRemakesTheGroup)
{
    const std::vector<std::pair<std::string, std::function<void()>>> changes{
        {"a deleted output", [&] { fs::remove(folder.path() / "out" / "demo.map"); }},
        {"a source edited after the build",
         [&] {
             const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
             for (const char* suffix : suffixes)
                 fs::last_write_time(folder.path() / "out" / (std::string("demo") + suffix), anHourAgo);
             Bytes tiles = folder.read("src/demo.raw");
             tiles[0] ^= 0x5A;
             folder.write("src/demo.raw", tiles);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        ASSERT_EQ(runMake().exitStatus, 0);
        change();
        expectConverted(runMake());
        expectNothingToDo();
    }
}

// However a make ends before the group is done, a later make does not take it as done and
// makes it from fresh copies; one that fails leaves no temporary folder.
TEST_F(BuildRecipe, AFailedOrKilledMakeIsRedoneFromTheSources)
{
    struct Case {
        std::string what;
        std::string variable;
        std::string scriptBody;
        int signal;
    };
    const std::vector<Case> cases{
        {"the check fails", "TILEVIEW", "exit 1\n", 0},
        {"the conversion stops after the map", "TILEPORT", toolCommand(Program::tileport) + " -m \"$2.map\"\nexit 1\n", 0},
        // Killed outright (as by a power cut or the OOM killer), make deletes nothing itself.
        {"make is killed after the copies",
         "TILEPORT",
         // make, or the shell it runs the step in.
         "p=$PPID\n[ \"$(cat /proc/$p/comm)\" = make ] || p=$(cut -d' ' -f4 /proc/$p/stat)\n"
         "[ \"$(cat /proc/$p/comm)\" = make ] || exit 2\nkill -KILL $p\nexit 1\n",
         SIGKILL},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.what);
        fs::remove_all(folder.path() / "out");
        const fs::path standIn = script("standIn", failure.scriptBody);
        const RunResult failed = runMake({failure.variable + "=" + standIn.string()});
        EXPECT_EQ(failed.signal, failure.signal) << failed.output << failed.errors;
        if (failure.signal == 0) {
            EXPECT_EQ(failed.exitStatus, 2) << failed.output << failed.errors;
            // A step that fails takes the group's temporary folder with it.
            EXPECT_FALSE(fs::exists(folder.path() / "out" / "demo.tmp"));
        }
        for (const char* suffix : {".map", ".raw", ".pal", ".wsc"})
            EXPECT_FALSE(fs::exists(folder.path() / "out" / (std::string("demo") + suffix))) << suffix;
        EXPECT_EQ(runMake({"-q"}).exitStatus, 1) << "make -q takes the group as done";

        expectConverted(runMake());
        expectNothingToDo();
    }
}

// Made for the rule that uses them, the converted files are kept, not deleted as intermediate
// files, and one deleted afterwards is made again.
TEST_F(BuildRecipe, OutputsUsedByAnotherRuleAreKeptAndRemade)
{
    const std::string image = (folder.path() / "out" / "demo.wsc").string();
    const RunResult first = runMake({image});
    EXPECT_EQ(first.exitStatus, 0) << first.output << first.errors;
    expectConvertedOnce();
    fs::remove(folder.path() / "out" / "demo.raw");
    expectConverted(runMake({image}));
    expectNothingToDo();
}

// A map 30 cells wide, one of 64 x 64 cells in screen blocks, each told by its own variables;
// sources kept read-only (0444), built by a user other than root.
TEST_F(BuildRecipe, GroupsOfTheirOwnShapeFromReadOnlySources)
{
    randomRomGroup(30, 20).writeTo(folder, "src/title");
    inScreenBlocks(randomRomGroup(64, 64)).writeTo(folder, "src/world");
    for (const std::string group : {"demo", "title", "world"})
        for (const char* suffix : suffixes)
            fs::permissions(folder.path() / "src" / (group + suffix), fs::perms(0444));
    fs::create_directory(folder.path() / "out");
    giveToUnprivilegedUser(folder.path() / "out");

    const std::vector<std::string> variables{"GROUPS=demo title world", "WIDTH.title=30", "WIDTH.world=64",
                                             "BLOCKS.world=yes"};
    const RunResult built = runMake(variables, true);
    EXPECT_EQ(built.exitStatus, 0) << built.output << built.errors;
    EXPECT_EQ(built.errors, "");
    expectConvertedOnce({"demo", "title", "world"},
                        {{"title", {"--width", "30"}}, {"world", {"--width", "64", "--blocks"}}});
    const RunResult again = runMake(variables, true);
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    EXPECT_EQ(occurrences(again.output, "tileport"), 0u) << again.output;
}

// A map of more than one screen whose width was forgotten still builds, with one note in the
// recipe's own names, from the ROM image (the comparison finds the same screen at any width).
TEST_F(BuildRecipe, ForgottenWidthIsNotedInTheRecipesNames)
{
    inScreenBlocks(randomRomGroup(64, 64)).writeTo(folder, "src/world");
    const RunResult built = runMake({"GROUPS=world"});
    EXPECT_EQ(built.exitStatus, 0) << built.output << built.errors;
    EXPECT_EQ(built.errors, "tileview: note: " + (folder.path() / "out").string() +
                                "/world.map holds 4096 entries, not the 1024 of one 32 x 32-cell screen, and is "
                                "read 32 cells wide; its size allows WIDTH.world=8, 16, 32, 64, 128, 256, 512 or "
                                "1024, or a map stored in screen blocks BLOCKS.world=yes with WIDTH.world=32, 64 "
                                "or 128\n");
    // A failing tileview still fails the make.
    fs::remove_all(folder.path() / "out");
    const RunResult refused = runMake({"GROUPS=world", "WIDTH.world=7"});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "world.map"));
}

// A group given one of tileconv's settings is written by tileconv from the sources themselves,
// which it never changes; with no base, 4-bit and all 16 palettes, the same files tileport makes.
TEST_F(BuildRecipe, GroupWithTileconvSettingsIsMadeByTileconv)
{
    for (const char* suffix : suffixes)
        fs::permissions(folder.path() / "src" / (std::string("demo") + suffix), fs::perms(0444));
    const RunResult built = runMake({"PALETTES.demo=16"});
    EXPECT_EQ(built.exitStatus, 0) << built.output << built.errors;
    EXPECT_EQ(built.errors, "");
    EXPECT_EQ(occurrences(built.output, "--palettes 16 demo " + (folder.path() / "out").string() + "/demo.tmp/demo\n"),
              1u)
        << built.output;
    EXPECT_EQ(occurrences(built.output, "Converting"), 0u) << built.output;
    // The copy's description is placed with it, and describes the files beside it.
    const RunResult info = view({"--info", "out/demo"});
    EXPECT_NE(info.output.find("description files: each of the size and CRC-32 it says\n"), std::string::npos)
        << info.output << info.errors;
    for (const char* suffix : {".h", ".inc"})
        EXPECT_TRUE(fs::remove(folder.path() / "out" / (std::string("demo") + suffix))) << suffix;
    expectConvertedOnce();
    expectNothingToDo();
}

// make clean removes every file the recipe made of a group tileconv wrote, its description too.
TEST_F(BuildRecipe, CleanLeavesNothingOfATileconvGroup)
{
    const RunResult built = runMake({"PALETTES.demo=16"});
    ASSERT_EQ(built.exitStatus, 0) << built.output << built.errors;
    ASSERT_TRUE(fs::exists(folder.path() / "out" / "demo.h"));
    const RunResult cleaned = runMake({"PALETTES.demo=16", "clean"});
    EXPECT_EQ(cleaned.exitStatus, 0) << cleaned.output << cleaned.errors;
    EXPECT_TRUE(fs::is_empty(folder.path() / "out"));
}

// A group made by tileconv once, then by tileport, keeps no description of the earlier copy: it
// would no longer say what the files hold.
TEST_F(BuildRecipe, GroupMadeByTileportAfterTileconvKeepsNoOldDescription)
{
    ASSERT_EQ(runMake({"PALETTES.demo=16"}).exitStatus, 0);
    ASSERT_TRUE(fs::exists(folder.path() / "out" / "demo.h"));
    const auto later = fs::last_write_time(folder.path() / "out" / "demo.map") + std::chrono::seconds(5);
    fs::last_write_time(folder.path() / "src" / "demo.map", later);
    expectConverted(runMake());
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "demo.h"));
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "demo.inc"));
    const RunResult compared = view({"--compare", "src/demo", "out/demo"});
    EXPECT_EQ(compared.exitStatus, 0) << compared.output << compared.errors;
}

// An assembler source of one background, brin: a 2 x 2 map, 32 colours and two tiles, with the
// converter's header.
std::string brinSource()
{
    std::string source = "@{{BLOCK(brin)\n@\tbrin, 16x16@4, \n@\t+ regular map (flat), not compressed, 2x2 \n"
                         "@}}BLOCK(brin)\nbrinMap:\n\t.hword 0x0001,0x1400,0x0000,0x0001\nbrinPal:\n";
    for (int i = 0; i < 32; ++i)
        source += "\t.hword " + std::to_string(i * 1000) + "\n";
    source += "brinTiles:\n";
    for (int i = 0; i < 16; ++i)
        source += "\t.word " + std::to_string(i * 0x01020304) + "\n";
    return source;
}

// A game's build output: the arrays are converted by tileconv as they are, with the header's
// shape, and the ROM image made from them; a second make does nothing.
TEST_F(BuildRecipe, ArraySourcesAreConvertedAsTheyAre)
{
    const std::string source = brinSource();
    folder.write("src/brin.s", Bytes(source.begin(), source.end()));
    const RunResult built = runMake({"ARRAYS=brin.s"});
    EXPECT_EQ(built.exitStatus, 0) << built.output << built.errors;
    fs::create_directory(folder.path() / "direct");
    ASSERT_EQ(conv({"src/brin.s", "direct/brin"}).exitStatus, 0);
    ASSERT_EQ(view({"--rom", "--layout", "gba", "--width", "2", "src/brin.s", "direct/brin.wsc"}).exitStatus, 0);
    for (const char* suffix : {".map", ".raw", ".pal", ".wsc"})
        EXPECT_EQ(folder.read(std::string("out/brin") + suffix), folder.read(std::string("direct/brin") + suffix))
            << suffix;
    EXPECT_EQ(folder.read("out/demo.wsc").empty(), false);
    const RunResult again = runMake({"ARRAYS=brin.s"});
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    EXPECT_EQ(occurrences(again.output, "tileconv"), 0u) << again.output;
    EXPECT_EQ(occurrences(again.output, "tileview"), 0u) << again.output;
}

// A folder in ARRAYS is converted whole by one run of tileconv, its summary the target: made
// again when a file in it changes, and left unmade while an item is refused.
TEST_F(BuildRecipe, ArraysFolderIsConvertedWholeByOneRun)
{
    const std::string source = brinSource();
    fs::create_directory(folder.path() / "src" / "game");
    folder.write("src/game/brin.s", Bytes(source.begin(), source.end()));
    folder.write("src/game/notes.txt", Bytes{'x'});
    const RunResult built = runMake({"GROUPS=", "ARRAYS=game/"});
    EXPECT_EQ(built.exitStatus, 0) << built.output << built.errors;
    const std::string summary = "out/brin: background from game/brin.s, 2 tiles and 2 palettes: fits in 1024 "
                                "tiles and 16 palettes\nbackgrounds: 1, 2 tiles and 2 palettes: fit together in "
                                "1024 tiles and 16 palettes\n1 item converted into out\n";
    const Bytes bytes = folder.read("out/game.items");
    std::string kept(bytes.begin(), bytes.end());
    const std::string out = (folder.path() / "out").string();
    for (std::size_t at = kept.find(out); at != std::string::npos; at = kept.find(out))
        kept.replace(at, out.size(), "out");
    EXPECT_EQ(kept, summary);
    fs::create_directory(folder.path() / "direct");
    ASSERT_EQ(conv({"src/game/brin.s", "direct/brin"}).exitStatus, 0);
    for (const char* suffix : {".map", ".raw", ".pal"})
        EXPECT_EQ(folder.read(std::string("out/brin") + suffix), folder.read(std::string("direct/brin") + suffix))
            << suffix;
    EXPECT_EQ(occurrences(runMake({"GROUPS=", "ARRAYS=game/"}).output, "tileconv"), 0u);

    // A refused item fails the make and leaves no summary, the other items written; each make
    // tries again.
    folder.write("src/game/bad.s", textBytes("badTiles:\n\t.word 1\n"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const RunResult refused = runMake({"GROUPS=", "ARRAYS=game/"});
        EXPECT_NE(refused.exitStatus, 0);
        EXPECT_NE(refused.output.find("refused bad: game/bad.s: badTiles has no badPal beside it"),
                  std::string::npos)
            << refused.output;
        EXPECT_FALSE(fs::exists(folder.path() / "out" / "game.items"));
        EXPECT_TRUE(fs::exists(folder.path() / "out" / "brin.map"));
    }
}

// A sprite sheet named in SPRITES is converted by tileconv --sprite and checked, its image made
// over the converted group BACKGROUND.name names; each file as the tools make it by hand, and a
// second make does nothing.
TEST_F(BuildRecipe, SpriteSheetsAreConvertedAndShownOverTheirBackground)
{
    const std::vector<Frame> frames = patternedFrames({16, 16}, 3, 15, 2);
    folder.write("src/hero.raw", sheetTiles(frames, 4));
    folder.write("src/hero.pal", distinctPalette(16));
    const RomGroup level = randomRomGroup(32, 20, 40, 2);
    Bytes gbaMap;
    for (std::size_t i = 0; i < 32 * 20; ++i) {
        gbaMap.push_back(static_cast<std::uint8_t>(i % 40));
        gbaMap.push_back(static_cast<std::uint8_t>((i % 2) << 4));
    }
    folder.write("src/level.map", gbaMap);
    folder.write("src/level.raw", level.tiles);
    folder.write("src/level.pal", level.palettes);
    const std::vector<std::string> settings{"GROUPS=level", "TILE_BASE.level=300", "SPRITES=hero",
                                            "SPRITE.hero=16x16", "BACKGROUND.hero=level", "CONV.hero=--behind"};
    const RunResult built = runMake(settings);
    ASSERT_EQ(built.exitStatus, 0) << built.output << built.errors;
    fs::create_directory(folder.path() / "direct");
    ASSERT_EQ(conv({"--tile-base", "300", "src/level", "direct/level"}).exitStatus, 0);
    ASSERT_EQ(conv({"--sprite", "16x16", "--behind", "src/hero", "direct/hero"}).exitStatus, 0);
    const RunResult image =
        view({"--rom", "--sprite", "16x16", "--background", "direct/level", "direct/hero", "direct/hero.wsc"});
    ASSERT_EQ(image.exitStatus, 0) << image.errors;
    for (const char* suffix : {".raw", ".pal", ".spr", ".wsc"})
        EXPECT_EQ(folder.read(std::string("out/hero") + suffix), folder.read(std::string("direct/hero") + suffix))
            << suffix;
    const RunResult again = runMake(settings);
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    EXPECT_EQ(occurrences(again.output, "tileconv"), 0u) << again.output;
    EXPECT_EQ(occurrences(again.output, "tileview"), 0u) << again.output;
    // A background whose tiles the sheet's overlap is refused, and no image is left.
    fs::remove_all(folder.path() / "out");
    const RunResult clash =
        runMake({"GROUPS=level", "SPRITES=hero", "SPRITE.hero=16x16", "BACKGROUND.hero=level", "CONV.hero=--behind"});
    EXPECT_NE(clash.exitStatus, 0);
    EXPECT_NE(clash.errors.find("level.raw fills tiles 0-39 and "), std::string::npos) << clash.errors;
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "hero.wsc"));
}

} // namespace

} // namespace tileport
