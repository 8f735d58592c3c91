// The commands the docs give a reader (their blocks marked sh) work as pasted: run in the order
// a reader meets them, README.md, docs/gba-project.md, docs/tileconv.md, docs/build-recipe.md,
// on a fresh copy of the tree with the tools built, beside a game whose build output they name.
// "Start here" is left out: CI runs its commands, which install packages and build the tools.
#include "tests/support/arraySources.hpp"
#include "tests/support/biosCompressors.hpp"
#include "tests/support/linux/onPath.hpp"
#include "tests/support/romGroups.hpp"
#include "tests/support/toolTest.hpp"
#include "tests/support/wideGroups.hpp"

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>

namespace tileport {

namespace fs = std::filesystem;

namespace {

// A Game Boy Advance background of 32 x 32 cells: 64 tiles of random pixels, 8 palettes of
// random colours, cell i showing tile i % 64 in palette i % 8.
RomGroup gbaBackground(std::uint32_t seed)
{
    std::mt19937 random(seed);
    RomGroup group{32, 32, Bytes(32 * 32 * 2), Bytes(64 * 32), Bytes(8 * 32)};
    for (auto& byte : group.tiles)
        byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 0; i < 8 * 16; ++i)
        writeWord(group.palettes.data(), i, static_cast<std::uint16_t>(random() & 0x7FFF));
    for (std::size_t i = 0; i < 32 * 32; ++i)
        writeWord(group.map.data(), i, static_cast<std::uint16_t>(i % 64 | (i % 8) << 12));
    return group;
}

struct DocCommand {
    std::string place; // FILE:LINE of its first line
    std::string text;  // its lines, continued as the shell continues them
};

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A line ending in a backslash or an operator goes on with the next, as the shell reads it.
bool continues(const std::string& line)
{
    return endsWith(line, "\\") || endsWith(line, "&&") || endsWith(line, "||") || endsWith(line, "|");
}

// The commands of the file's sh blocks, outside the section named `skipped`.
std::vector<DocCommand> docCommands(const fs::path& file, const std::string& name, const std::string& skipped = "")
{
    std::ifstream in(file);
    std::vector<DocCommand> commands;
    bool inBlock = false;
    bool inSkipped = false;
    bool goesOn = false;
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!inBlock && line.rfind("## ", 0) == 0)
            inSkipped = line == skipped;
        if (!inBlock && line == "```sh") {
            inBlock = true;
        } else if (inBlock && line == "```") {
            inBlock = false;
            goesOn = false;
        } else if (inBlock && !inSkipped) {
            if (goesOn)
                commands.back().text += "\n" + line;
            else
                commands.push_back({name + ":" + std::to_string(number), line});
            goesOn = continues(line);
        }
    }
    return commands;
}

class DocCommands : public ToolTest {
protected:
    void SetUp() override
    {
        for (const char* program : {"bash", "git", "make"})
            if (findOnPath(program).empty())
                GTEST_SKIP() << program << " is not on the PATH";
        bash = findOnPath("bash");
        copy = folder.path() / "tileport";
        // The tree as it is now, edits not yet committed among it, without any build of it.
        const RunResult copied = shell("mkdir -p '" + copy.string() +
                                           "' && git ls-files -z | while IFS= read -r -d '' file; do "
                                           "if [ -e \"$file\" ] || [ -L \"$file\" ]; then cp -P --parents \"$file\" '" +
                                           copy.string() + "'; fi; done",
                                       TILEPORT_SOURCE_DIR);
        if (copied.exitStatus != 0)
            GTEST_SKIP() << "the sources are not a git checkout git can read: " << copied.errors;
        // The tools "Start here" builds in build/, as that command leaves them.
        fs::create_directory(copy / "build");
        for (const auto& [name, program] : {std::pair{"tileport", Program::tileport},
                                            std::pair{"tileview", Program::tileview},
                                            std::pair{"tileconv", Program::tileconv}}) {
            std::ofstream(copy / "build" / name) << "#!/bin/sh\nexec " << toolCommand(program) << " \"$@\"\n";
            fs::permissions(copy / "build" / name, fs::perms(0755));
        }
        writeGame();
    }

    // The game beside the clone, ../game: its build's arrays, a sprite sheet, maps of one tile set, a level whose
    // tiles are stored compressed, and an 8-bit title screen.
    void writeGame() const
    {
        fs::create_directories(folder.path() / "game" / "build");
        const RomGroup stage = gbaBackground(1);
        const std::string source =
            arraySource(SourceSyntax::assembler, "stage_2_bn_gfx",
                        {"stage_2_bn_gfx, 256x256@4, ", "+ 64 tiles not compressed", "+ regular map (flat), not compressed, 32x32 ",
                         "+ palette 128 entries, not compressed"},
                        {{"stage_2_bn_gfxTiles", stage.tiles, 4}, {"stage_2_bn_gfxMap", stage.map, 2},
                         {"stage_2_bn_gfxPal", stage.palettes, 2}});
        folder.write("game/build/stage_2_bn_gfx.s", textBytes(source));
        // A sprite sheet of two 16 x 16 frames, with its item header.
        const Bytes sheet(stage.tiles.begin(), stage.tiles.begin() + 8 * 32);
        const Bytes palette(stage.palettes.begin(), stage.palettes.begin() + 32);
        folder.write("game/build/hero_bn_gfx.s",
                     textBytes(arraySource(SourceSyntax::assembler, "hero_bn_gfx", {},
                                           {{"hero_bn_gfxTiles", sheet, 4}, {"hero_bn_gfxPal", palette, 2}})));
        folder.write("game/build/bn_sprite_items_hero.h",
                     textBytes("constexpr inline bn::sprite_item hero(bn::sprite_shape_size(bn::sprite_shape::"
                               "SQUARE, bn::sprite_size::NORMAL), bn::sprite_tiles_item(bn::span<const bn::tile>("
                               "hero_bn_gfxTiles, 8), bn::bpp_mode::BPP_4, bn::compression_type::NONE, 2), "
                               "bn::sprite_palette_item(bn::span<const bn::color>(hero_bn_gfxPal, 16), "
                               "bn::bpp_mode::BPP_4, bn::compression_type::NONE));\n"));
        // Two maps on one tile set and palette, the second showing the tiles in another order.
        Bytes other = stage.map;
        for (std::size_t i = 0; i < 32 * 32; ++i)
            writeWord(other.data(), i, static_cast<std::uint16_t>((63 - i % 64) | (i % 8) << 12));
        folder.write("game/build/world.s",
                     textBytes(arraySource(SourceSyntax::assembler, "world", {"world, 256x256@4, "},
                                           {{"worldTiles", stage.tiles, 4}, {"worldPal", stage.palettes, 2},
                                            {"world_aMap", stage.map, 2}, {"world_bMap", other, 2}})));
        const RomGroup level = gbaBackground(2);
        folder.write("game/level.map", level.map);
        folder.write("game/level.raw", lz77Compressed(level.tiles));
        folder.write("game/level.pal", level.palettes);
        WideScreen(32, 32).writeGbaEightBit(folder, "game/title");
    }

    RunResult shell(const std::string& command, const fs::path& where) const
    {
        RunOptions options;
        options.otherProgram = bash;
        options.invocationName = "bash";
        options.folder = where;
        return runTool({"-o", "pipefail", "-c", command}, options);
    }

    fs::path bash;
    fs::path copy;
};

TEST_F(DocCommands, WorkAsPastedInTheOrderAReaderMeetsThem)
{
    const fs::path source(TILEPORT_SOURCE_DIR);
    std::vector<DocCommand> commands;
    for (const auto& [name, skipped] : {std::pair{"README.md", "## Start here"}, std::pair{"docs/gba-project.md", ""},
                                        std::pair{"docs/tileconv.md", ""}, std::pair{"docs/build-recipe.md", ""}}) {
        const std::vector<DocCommand> found = docCommands(copy / name, name, skipped);
        EXPECT_FALSE(found.empty()) << name << " has no sh block";
        commands.insert(commands.end(), found.begin(), found.end());
    }
    for (const DocCommand& command : commands) {
        const RunResult result = shell(command.text, copy);
        ASSERT_EQ(result.exitStatus, 0) << command.place << ": " << command.text << "\n"
                                        << result.output << result.errors;
    }
    // The README's pictures are what its commands make of the example.
    for (const char* picture : {"docs/demo-gba.png", "docs/demo-wsc.png"})
        EXPECT_EQ(folder.read("tileport/" + std::string(picture)),
                  readFile(source / picture))
            << picture;
    // Each build ran clean, its temporary folders gone, and the commands made what they say.
    for (const char* made : {"build/wsc/stage_2.map", "build/wsc/stage_2.wsc", "build/wsc/stage_2_bn_gfx.wsc",
                             "build/wsc/hero.spr", "build/wsc/hero_bn_gfx.wsc", "build/wsc/build.items",
                             "build/wsc/level.raw", "build/wsc/title.raw", "build/planar/demo.wsc",
                             "build/wsc/demo.wsc"})
        EXPECT_TRUE(fs::exists(copy / made)) << made;
    EXPECT_FALSE(fs::exists(copy / "build" / "wsc" / "demo.tmp"));
    EXPECT_FALSE(fs::exists(copy / "build" / "planar" / "demo.tmp"));
    EXPECT_FALSE(fs::exists(copy / "examples" / "build"));
}

} // namespace

} // namespace tileport
