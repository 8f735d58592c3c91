// tileview's hint of the option WonderSwan Color files were read without: said when reading them
// with it makes them fit or show their source's screen, and only then.

#include "tests/support/viewTest.hpp"

#include <filesystem>

namespace tileport {

namespace {

// Two tiles, four cells two to a row, palettes 1 and 0.
HandMadeGroup smallGroup()
{
    Bytes tiles(64, 0);
    tiles[0] = 0x45;
    tiles[32] = 0x21;
    tiles[63] = 0x30;
    return {wordBytes({0x1001, 0x0001, 0x0000, 0x0C01}), tiles,
            wordBytes({0, 0x1F, 0x3E0, 0x7C00, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0x1F, 0x3E0, 0x7C00, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
}

class ReadingHints : public ViewTest {
protected:
    void convert(const std::vector<std::string>& options, const std::string& wsc) const
    {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--width", "2", "gba", wsc});
        ASSERT_EQ(conv(arguments).exitStatus, 0);
        // Files another tool made come without tileconv's description, which says how to read them.
        std::filesystem::remove(folder.path() / (wsc + ".h"));
        std::filesystem::remove(folder.path() / (wsc + ".inc"));
    }
};

TEST_F(ReadingHints, MissingOptionIsSaidWhenItMakesTheFilesRight)
{
    writeGroup("gba", smallGroup());
    convert({"--tiles", "planar"}, "planar");
    convert({"--tile-base", "256"}, "based");
    convert({"--tile-base", "256", "--palette-base", "3"}, "both");
    const std::string planarDiffers = "tileview: planar: 4 of 4 cells differ; first at cell 0 (column 0, row 0)\n"
                                      "tileview: cell 0 differs in tile pixels\n";
    const std::string basedUnheld = "tileview: based.map: cell 0 (column 0, row 0) uses tile 257, but based.raw holds "
                                    "2 tiles\n";
    const std::string bothUnheld = "tileview: both.map: cell 0 (column 0, row 0) uses tile 257, but both.raw holds "
                                   "2 tiles\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--compare", "gba", "planar"}, planarDiffers + "tileview: (read with --tiles planar?)\n"},
        {{"--compare", "gba", "based"}, basedUnheld + "tileview: (read with --tile-base 256?)\n"},
        {{"--layout", "wsc", "based", "out.png"}, basedUnheld + "tileview: (read with --tile-base 256?)\n"},
        {{"--rom", "both", "out.wsc"}, bothUnheld + "tileview: (read with --tile-base 256 --palette-base 3?)\n"},
        {{"--compare", "gba", "both"}, bothUnheld + "tileview: (read with --tile-base 256 --palette-base 3?)\n"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        std::vector<std::string> command = arguments;
        command.insert(command.begin(), {"--width", "2"});
        const RunResult result = view(command);
        // A converted copy is not what tileport writes: what follows the hint is its own matter.
        EXPECT_EQ(result.errors.substr(0, message.size()), message);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.png"));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.wsc"));
    }
    for (const std::vector<std::string>& right : {std::vector<std::string>{"--tiles", "planar", "gba", "planar"},
                                                  {"--tile-base", "256", "gba", "based"}}) {
        std::vector<std::string> command{"--compare", "--width", "2"};
        command.insert(command.end(), right.begin(), right.end());
        const RunResult result = view(command);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.exitStatus, 0);
    }
}

TEST_F(ReadingHints, NoHintWhereNoOptionMakesTheFilesRight)
{
    writeGroup("gba", smallGroup());
    convert({"--tiles", "planar"}, "planar");
    // A pixel changed: read planar, the screens still differ in it.
    Bytes tiles = folder.read("planar.raw");
    tiles[33] ^= 0x01;
    folder.write("planar.raw", tiles);
    // Tiles 900 and 5 of a file of two: no base holds both.
    HandMadeGroup far = smallGroup();
    far.map = wordBytes({0x2184, 0x0005, 0x2184, 0x0005});
    writeGroup("far", far);
    const RunResult differs = view({"--compare", "--width", "2", "gba", "planar"});
    EXPECT_EQ(differs.errors.find("read with"), std::string::npos) << differs.errors;
    EXPECT_NE(differs.errors.find("cells differ"), std::string::npos) << differs.errors;
    EXPECT_EQ(differs.exitStatus, 1);
    const RunResult unheld = view({"--layout", "wsc", "--width", "2", "far", "out.png"});
    EXPECT_EQ(unheld.errors, "tileview: far.map: cell 0 (column 0, row 0) uses tile 900, but far.raw holds 2 tiles\n");
    EXPECT_EQ(unheld.exitStatus, 1);
}

} // namespace

} // namespace tileport
