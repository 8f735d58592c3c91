// tileconv --together: the sprite sheets of a folder placed in one sprite space, each sheet's
// tiles after the one before and a palette equal (colours 1-15, after the cut to 12 bits) to one
// placed already taken as that palette; every group still a sheet of its own to tileview, a sheet
// that no longer fits refused alone, and runs without --together as they were.
#include "tests/support/arraySources.hpp"
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <filesystem>

namespace tileport {

namespace fs = std::filesystem;

namespace {

using Colours = std::vector<std::uint16_t>;

Colours colours(unsigned first, unsigned count)
{
    Colours out;
    for (unsigned i = 0; i < count; ++i)
        out.push_back(gbaColour(first + i));
    return out;
}

Bytes colourBytes(const Colours& colours)
{
    Bytes out;
    for (const std::uint16_t colour : colours)
        out.insert(out.end(), {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8)});
    return out;
}

// Each colour as the WonderSwan Color keeps it: four bits a channel, low byte first.
Bytes cutBytes(const Colours& colours)
{
    Bytes out;
    for (const std::uint16_t c : colours) {
        const unsigned cut = (c & 0x1E) << 7 | (c & 0x3C0) >> 2 | (c & 0x7800) >> 11;
        out.insert(out.end(), {static_cast<std::uint8_t>(cut), static_cast<std::uint8_t>(cut >> 8)});
    }
    return out;
}

// Pieces none of which is another's or its mirror: numbered from first.
std::vector<Frame> numberedTiles(unsigned first, unsigned count)
{
    std::vector<Frame> frames;
    for (unsigned n = first; n < first + count; ++n) {
        Frame frame{{8, 8}, std::vector<std::uint8_t>(64, 0)};
        frame.place(0, 0, numberedPiece(n, 15));
        frames.push_back(frame);
    }
    return frames;
}

// A piece that shows every one of the 15 indices from first on.
Frame allColours(std::uint8_t first)
{
    Frame frame{{8, 8}, std::vector<std::uint8_t>(64, 0)};
    for (unsigned i = 0; i < 64; ++i)
        frame.pixels[i] = static_cast<std::uint8_t>(first + i % 15);
    return frame;
}

std::string descriptionText(const ScratchFolder& folder, const std::string& name)
{
    const Bytes bytes = folder.read(name);
    return std::string(bytes.begin(), bytes.end());
}

class SheetsTogether : public ToolTest {
protected:
    void SetUp() override { fs::create_directory(folder.path() / "build"); }

    // A sheet in the whole image's order, as an assembler source whose header says its depth,
    // in build/ or the folder given.
    void writeSheet(const std::string& name, const std::vector<Frame>& frames, unsigned bits, const Colours& palette,
                    const std::string& into = "build") const
    {
        folder.write(into + "/" + name + ".s",
                     textBytes(arraySource(SourceSyntax::assembler, name, {name + ", 8x8@" + std::to_string(bits) + ", "},
                                           {{name + "Tiles", sheetTiles(frames, bits), 4},
                                            {name + "Pal", colourBytes(palette), 2}})));
    }

    // Every group the run wrote is the sheet it was converted from, read as its description says.
    void expectEachSheetChecks(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names) {
            const RunResult same = view({"--compare", "--sprite", "2d", "-v", "build/" + name + ".s", "wsc/" + name});
            EXPECT_EQ(same.exitStatus, 0) << name << ": " << same.errors;
            EXPECT_NE(same.output.find("show the same frames"), std::string::npos) << name;
        }
    }
};

// Equal palettes are one, a sheet's tiles follow the one before, an 8-bit sheet's packed palettes
// take part one by one; each group's palette file holds palettes 8 to the highest it names.
TEST_F(SheetsTogether, SheetsShareEqualPalettesAndFollowOneAnother)
{
    const Colours a = colours(100, 16);
    // The same palette but for colour 0 and the bit of each channel the cut loses.
    Colours b = a;
    b[0] = gbaColour(999);
    for (std::size_t i = 1; i < b.size(); ++i)
        b[i] ^= 0x0421;
    const Colours c = colours(200, 16);
    // 8-bit: index 0, then 15 colours of a palette no sheet has, then colours 1-15 of a.
    Colours d{gbaColour(998)};
    for (const std::uint16_t colour : colours(300, 15))
        d.push_back(colour);
    d.insert(d.end(), a.begin() + 1, a.end());
    writeSheet("a", numberedTiles(0, 3), 4, a);
    writeSheet("b", numberedTiles(10, 2), 4, b);
    writeSheet("c", numberedTiles(20, 1), 4, c);
    // Its two pieces are one tile shown in two palettes.
    writeSheet("d", {allColours(1), allColours(16)}, 8, d);

    const RunResult result = conv({"--together", "build", "wsc"});
    EXPECT_EQ(result.output, "wsc/a: sprite sheet from build/a.s, 3 tiles from tile 0, palette 8 (new)\n"
                             "wsc/b: sprite sheet from build/b.s, 2 tiles from tile 3, palette 8\n"
                             "wsc/c: sprite sheet from build/c.s, 1 tile from tile 5, palette 9 (new)\n"
                             "wsc/d: sprite sheet from build/d.s, 1 tile from tile 6, palettes 10 (new) and 8\n"
                             "sprite sheets: 4, 7 tiles and 3 palettes: fit together in 512 tiles and 8 palettes\n"
                             "4 items converted into wsc\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);

    const Colours packedD(d.begin(), d.begin() + 16);
    EXPECT_EQ(folder.read("wsc/a.pal"), cutBytes(a));
    EXPECT_EQ(folder.read("wsc/b.pal"), cutBytes(a));
    Bytes ac = cutBytes(a);
    const Bytes cut = cutBytes(c);
    ac.insert(ac.end(), cut.begin(), cut.end());
    EXPECT_EQ(folder.read("wsc/c.pal"), ac);
    Bytes acd = ac;
    const Bytes cutD = cutBytes(packedD);
    acd.insert(acd.end(), cutD.begin(), cutD.end());
    EXPECT_EQ(folder.read("wsc/d.pal"), acd);
    const std::pair<std::string, std::string> bases[] = {
        {"a", "#define A_TILE_BASE 0\n#define A_TILE_COUNT 3\n#define A_PALETTE_BASE 8\n#define A_PALETTE_COUNT 1\n"},
        {"b", "#define B_TILE_BASE 3\n#define B_TILE_COUNT 2\n#define B_PALETTE_BASE 8\n#define B_PALETTE_COUNT 1\n"},
        {"c", "#define C_TILE_BASE 5\n#define C_TILE_COUNT 1\n#define C_PALETTE_BASE 8\n#define C_PALETTE_COUNT 2\n"},
        {"d", "#define D_TILE_BASE 6\n#define D_TILE_COUNT 1\n#define D_PALETTE_BASE 8\n#define D_PALETTE_COUNT 3\n"},
    };
    for (const auto& [name, text] : bases)
        EXPECT_NE(descriptionText(folder, "wsc/" + name + ".h").find(text), std::string::npos) << name;
    expectEachSheetChecks({"a", "b", "c", "d"});

    // Without --together each sheet is converted as a run of its own converts it, byte for byte.
    const RunResult apart = conv({"build", "apart"});
    EXPECT_EQ(apart.exitStatus, 0) << apart.errors;
    EXPECT_NE(apart.output.find("sprite sheets: 4, 7 tiles and 5 palettes: fit together"), std::string::npos)
        << apart.output;
    fs::create_directory(folder.path() / "one");
    for (const std::string name : {"a", "b", "c", "d"})
        ASSERT_EQ(conv({"--sprite", "2d", "build/" + name + ".s", "one/" + name}).exitStatus, 0);
    EXPECT_EQ(namesIn(folder.path() / "apart"), namesIn(folder.path() / "one"));
    for (const std::string& name : namesIn(folder.path() / "one"))
        EXPECT_EQ(folder.read("apart/" + name), folder.read("one/" + name)) << name;
}

// A sheet past the sprites' tiles, or needing palettes past 15, is refused alone, saying what it
// needs and what is left, and nothing of it written; the sheets after it still take what is left.
TEST_F(SheetsTogether, SheetThatNoLongerFitsIsRefusedAlone)
{
    fs::create_directory(folder.path() / "tiles");
    writeSheet("big", numberedTiles(0, 510), 4, colours(0, 16), "tiles");
    writeSheet("more", numberedTiles(600, 3), 4, colours(0, 16), "tiles");
    writeSheet("small", numberedTiles(700, 2), 4, colours(0, 16), "tiles");
    fs::create_directory(folder.path() / "palettes");
    for (unsigned p = 1; p <= 9; ++p)
        writeSheet("p" + std::to_string(p), numberedTiles(p, 1), 4, colours(20 * p, 16), "palettes");
    // The palette of p1, colour 0 aside.
    Colours first = colours(20, 16);
    first[0] = gbaColour(4000);
    writeSheet("q", numberedTiles(10, 1), 4, first, "palettes");
    struct Case {
        std::string sources;
        std::string refused;
        std::string output;
    };
    const std::vector<Case> cases{
        {"tiles", "more",
         "t/big: sprite sheet from tiles/big.s, 510 tiles from tile 0, palette 8 (new)\n"
         "refused more from tiles/more.s: with the sprite sheets before it, it needs 3 tiles from tile 510, past the "
         "512 of the sprites: 2 are left\n"
         "t/small: sprite sheet from tiles/small.s, 2 tiles from tile 510, palette 8\n"
         "sprite sheets: 2, 512 tiles and 1 palette: fit together in 512 tiles and 8 palettes\n"
         "2 items converted into t, 1 refused: nothing of it written\n"},
        {"palettes", "p9",
         "t/p1: sprite sheet from palettes/p1.s, 1 tile from tile 0, palette 8 (new)\n"
         "t/p2: sprite sheet from palettes/p2.s, 1 tile from tile 1, palette 9 (new)\n"
         "t/p3: sprite sheet from palettes/p3.s, 1 tile from tile 2, palette 10 (new)\n"
         "t/p4: sprite sheet from palettes/p4.s, 1 tile from tile 3, palette 11 (new)\n"
         "t/p5: sprite sheet from palettes/p5.s, 1 tile from tile 4, palette 12 (new)\n"
         "t/p6: sprite sheet from palettes/p6.s, 1 tile from tile 5, palette 13 (new)\n"
         "t/p7: sprite sheet from palettes/p7.s, 1 tile from tile 6, palette 14 (new)\n"
         "t/p8: sprite sheet from palettes/p8.s, 1 tile from tile 7, palette 15 (new)\n"
         "refused p9 from palettes/p9.s: with the sprite sheets before it, it needs 1 new palette, past the 8 of "
         "the sprites (palettes 8-15): none is left\n"
         "t/q: sprite sheet from palettes/q.s, 1 tile from tile 8, palette 8\n"
         "sprite sheets: 9, 9 tiles and 8 palettes: fit together in 512 tiles and 8 palettes\n"
         "9 items converted into t, 1 refused: nothing of it written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sources);
        fs::remove_all(folder.path() / "t");
        const RunResult result = conv({"--together", c.sources, "t"});
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.exitStatus, 3);
        EXPECT_EQ(result.errors.substr(result.errors.find(" items refused")), " items refused; the others are written\n");
        for (const std::string& name : namesIn(folder.path() / "t"))
            EXPECT_FALSE(name.starts_with(c.refused + ".")) << name;
        for (const std::string& name : namesIn(folder.path() / c.sources)) {
            const std::string sheet = name.substr(0, name.size() - 2);
            if (sheet == c.refused)
                continue;
            const RunResult same =
                view({"--compare", "--sprite", "2d", c.sources + "/" + name, "t/" + sheet});
            EXPECT_EQ(same.exitStatus, 0) << sheet << ": " << same.errors;
        }
    }
}

} // namespace

} // namespace tileport
