// tileview --sprite: pictures of sprite sheets of either console, every frame composed as the
// console draws it, the pixels checked against the frames the test made; and --compare of a
// sheet with its conversion, naming the first frame and piece that differ and what each file is.
#include "tests/support/arraySources.hpp"
#include "tests/support/pngPixels.hpp"
#include "tests/support/spriteFrames.hpp"
#include "tests/support/toolTest.hpp"

#include <algorithm>
#include <array>

namespace tileport {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The console whose files are read or drawn. It picks the colour widening in shownColour and,
// through sideName, both the --layout value and the file group's name.
enum class Side { gba, wsc };

// A GBA colour as each side's picture shows it: five bits widened, or the four the conversion
// keeps, times 17.
Rgb shownColour(const Bytes& palette, std::size_t index, Side side)
{
    // Each colour is two bytes, low byte first, with red in bits 0-4, green in bits 5-9 and blue
    // in bits 10-14. The checked at() makes an index past the palette throw instead of reading
    // stray memory.
    const unsigned colour = palette.at(2 * index) | palette.at(2 * index + 1) << 8;
    Rgb rgb{};
    for (std::size_t c = 0; c < 3; ++c) {
        const unsigned channel = (colour >> (5 * c)) & 0x1F;
        // Both widenings send 0 to 0 and 31 to 255 but differ between: channel 17 gives 136 | 4 =
        // 140 on the gba side and 8 * 17 = 136 on the wsc side. Channel 1 gives 8 and 0, as
        // dropping the low bit loses it.
        rgb[c] = static_cast<std::uint8_t>(side == Side::gba ? (channel << 3 | channel >> 2) : (channel >> 1) * 17);
    }
    return rgb;
}

// The number of decimal digits in n, by recursion on n / 10. Zero counts as one digit, which the
// number over frame 0 needs.
std::size_t digits(std::size_t n)
{
    return n < 10 ? 1 : 1 + digits(n / 10);
}

// Frames 16 to a row, 2 pixels apart, each under a 7-pixel strip holding its number in digits
// 4 pixels apart; a frame's cell as wide as the frame or its number.
struct Layout {
    std::size_t width;
    std::size_t height;
    // At least 1: cell() takes count - 1 as the highest frame number, and an unsigned zero would
    // wrap there to a huge number.
    std::size_t count;

    // The last frame's number is the widest, so it sets the width for every cell. Twenty 8 x 8
    // frames end at 19, two digits, so the cell is 1 + 4 * 2 = 9 pixels, wider than the frame;
    // three 16 x 16 frames need only 5 and keep 16.
    [[nodiscard]] std::size_t cell() const { return std::max<std::size_t>(width, 1 + 4 * digits(count - 1)); }
    // The left edge of frame f's pixels. With twenty 8 x 8 frames, frame 17 is second in its row:
    // 2 + 1 * (9 + 2) = 13.
    [[nodiscard]] std::size_t left(std::size_t f) const { return 2 + f % 16 * (cell() + 2); }
    // The top edge of the frame's pixels, below its number strip; subtracting 7 gives the top of
    // the strip. Frame 17 of twenty 8 x 8 frames is in the second row: 2 + 1 * (7 + 8 + 2) + 7 =
    // 26.
    [[nodiscard]] std::size_t top(std::size_t f) const { return 2 + f / 16 * (7 + height + 2) + 7; }
    // A sheet of fewer than 16 frames makes a picture only as wide as its one row. Twenty 8 x 8
    // frames give 2 + 16 * 11 = 178, with the last row partly filled.
    [[nodiscard]] std::size_t pictureWidth() const { return 2 + std::min<std::size_t>(count, 16) * (cell() + 2); }
    // Adding 15 rounds a started row up to a whole one: 20 frames give 35 / 16 = 2 rows, and with
    // 8 x 8 frames a height of 2 + 2 * 17 = 36.
    [[nodiscard]] std::size_t pictureHeight() const { return 2 + (count + 15) / 16 * (7 + height + 2); }
};

// Reads three bytes of row-major RGB. An x past the width would land in the next row unnoticed, so
// expectPicture asserts the picture's dimensions before it calls this.
Rgb pixelAt(const PngPixels& picture, std::size_t x, std::size_t y)
{
    const std::uint8_t* at = &picture.rgb.at(3 * (y * picture.width + x));
    return {at[0], at[1], at[2]};
}

// The result serves three uses that must agree: the value of --layout, the name of the group that
// writeSheet or convert made, and the stem of the PNG that expectPicture writes.
std::string sideName(Side side)
{
    return side == Side::gba ? "gba" : "wsc";
}

// The helpers share the scratch folder and fixed group names: writeSheet makes the group gba,
// convert turns it into the group wsc, and expectPicture and compare then read them. So the order
// is writeSheet, convert, then the checks, and a second writeSheet leaves the old wsc files until
// convert runs again. A failed ASSERT inside a helper returns from that helper only; the test that
// called it goes on.
class ViewSheet : public ToolTest {
protected:
    void writeSheet(const std::vector<Frame>& frames, unsigned bits, const Bytes& palette) const
    {
        folder.write("gba.raw", sheetTiles(frames, bits));
        folder.write("gba.pal", palette);
    }

    // The options must not name any files: the group names gba and wsc are added after them.
    void convert(const std::vector<std::string>& options) const
    {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"gba", "wsc"});
        const RunResult result = conv(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
    }

    // The picture of one side, every frame's every pixel what the frame shows there (mirrored as
    // asked), colour 0 the palette's colour 0.
    void expectPicture(Side side, const std::vector<Frame>& frames, const Bytes& palette,
                       const std::vector<std::string>& options, bool mirrorH = false, bool mirrorV = false) const
    {
        SCOPED_TRACE(sideName(side));
        // The wsc picture is also judged by the frames and the GBA palette the test made, never by
        // reading wsc.raw or wsc.pal. An error in the conversion therefore shows up here as well
        // as one in the drawing.
        std::vector<std::string> arguments{"--layout", sideName(side)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {sideName(side), sideName(side) + ".png"});
        const RunResult result = view(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        const PngPixels picture = readPng(folder.path() / (sideName(side) + ".png"));
        // Takes the first frame's size for all of them, so the frames must be non-empty and of one
        // size.
        const Size size = frames.front().size;
        const Layout layout{size.width, size.height, frames.size()};
        ASSERT_EQ(picture.width, layout.pictureWidth());
        ASSERT_EQ(picture.height, layout.pictureHeight());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            // One probe in the number strip and one in the gap to the left of the frame, whose
            // backgrounds are black and grey 96. They catch a picture of the right size whose
            // cells are shifted; the digits themselves are not checked.
            EXPECT_EQ(pixelAt(picture, layout.left(f), layout.top(f) - 7), (Rgb{0, 0, 0})) << "frame " << f;
            EXPECT_EQ(pixelAt(picture, layout.left(f) - 1, layout.top(f)), (Rgb{96, 96, 96})) << "frame " << f;
            for (std::size_t y = 0; y < size.height; ++y)
                for (std::size_t x = 0; x < size.width; ++x) {
                    // Mirroring changes which source pixel is expected, not where it is drawn: in
                    // a frame 32 wide, x 0 must show source column 31.
                    const std::size_t sx = mirrorH ? size.width - 1 - x : x;
                    const std::size_t sy = mirrorV ? size.height - 1 - y : y;
                    const std::uint8_t index = frames[f].pixels[sy * size.width + sx];
                    // An ASSERT, so that a wrong picture stops at its first bad pixel instead of
                    // reporting thousands.
                    ASSERT_EQ(pixelAt(picture, layout.left(f) + x, layout.top(f) + y), shownColour(palette, index, side))
                        << "frame " << f << ", x " << x << ", y " << y;
                }
        }
    }

    // Returns the result unchecked, since callers expect agreement in some tests and a difference
    // in others. The order of the groups matters: --compare reads the first as gba.
    RunResult compare(const std::vector<std::string>& options) const
    {
        std::vector<std::string> arguments{"--compare"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"gba", "wsc"});
        return view(arguments);
    }
};

// The conversion options and the reading options are kept apart because some, such as
// --frame-by-frame, concern only the conversion and are not repeated to tileview.
struct PictureCase {
    Size size;
    unsigned count;
    unsigned bits;
    std::vector<std::string> convertOptions; // besides --sprite and --bits
    std::vector<std::string> wscOptions;
};

// Sizes and depths, bases and planar tiles, frames each with a run of tiles of their own: both
// sides' pictures show every frame's pixels.
TEST_F(ViewSheet, PicturesOfBothSidesShowEveryFrame)
{
    // The counts 20 and 17 pass 16, so these pictures wrap to a second row, and twenty 8 x 8
    // frames also make the number wider than the frame. Palette base 15 is the last of the
    // sprites' palettes 8-15.
    const std::vector<PictureCase> cases{
        {{16, 16}, 3, 4, {}, {}},
        {{8, 8}, 20, 4, {}, {}},
        {{64, 32}, 2, 4, {"--tile-base", "500", "--palette-base", "15"}, {"--tile-base", "500", "--palette-base", "15"}},
        {{32, 64}, 2, 4, {"--tiles", "planar"}, {"--tiles", "planar"}},
        {{16, 32}, 3, 8, {}, {}},
        {{32, 32}, 17, 4, {"--frame-by-frame"}, {}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(sizeText(c.size) + " " + std::to_string(c.bits) + "-bit");
        const std::vector<Frame> frames = patternedFrames(c.size, c.count, c.bits == 8 ? 40 : 15);
        // The palette must cover every index the frames use: 16 colours for 4-bit tiles, 256 for
        // 8-bit ones.
        const Bytes palette = distinctPalette(c.bits == 8 ? 256 : 16);
        writeSheet(frames, c.bits, palette);
        std::vector<std::string> options{"--sprite", sizeText(c.size), "--bits", std::to_string(c.bits)};
        options.insert(options.end(), c.convertOptions.begin(), c.convertOptions.end());
        convert(options);
        expectPicture(Side::gba, frames, palette, {"--sprite", sizeText(c.size), "--bits", std::to_string(c.bits)});
        // No --bits here, even for the 8-bit sheet: the depth describes the GBA input, and the wsc
        // picture is asked for by frame size and storage options alone.
        std::vector<std::string> wsc{"--sprite", sizeText(c.size)};
        wsc.insert(wsc.end(), c.wscOptions.begin(), c.wscOptions.end());
        expectPicture(Side::wsc, frames, palette, wsc);
        // The comparison reads both groups, so it gets the depth for gba and the bases and tile
        // form for wsc. -v goes with the line of agreement checked below.
        std::vector<std::string> both{"--sprite", sizeText(c.size), "--bits", std::to_string(c.bits), "-v"};
        both.insert(both.end(), c.wscOptions.begin(), c.wscOptions.end());
        const RunResult same = compare(both);
        EXPECT_EQ(same.exitStatus, 0) << same.errors;
        EXPECT_EQ(same.output, "gba and wsc show the same frames (" + std::to_string(c.count) + ")\n");
    }
}

// A converted sheet is read in the tiles and bases its description says: its picture, its
// comparison and its ROM images (alone and over a background) need none of the options it was
// converted with; options that agree are taken, and one that contradicts it is refused, both named.
TEST_F(ViewSheet, ConvertedSheetIsReadAsItsDescriptionSays)
{
    const std::vector<Frame> frames = patternedFrames({16, 16}, 3, 15);
    const Bytes palette = distinctPalette(16);
    writeSheet(frames, 4, palette);
    // Kept apart from the frame size because the same options are used twice: to convert the
    // sheet, and later to spell out for tileview what it should find in wsc.h by itself.
    const std::vector<std::string> storage{"--tile-base", "100", "--palette-base", "11", "--tiles", "planar"};
    std::vector<std::string> options{"--sprite", "16x16"};
    options.insert(options.end(), storage.begin(), storage.end());
    convert(options);
    expectPicture(Side::wsc, frames, palette, {"--sprite", "16x16"});
    const RunResult same = compare({"--sprite", "16x16", "-v"});
    EXPECT_EQ(same.exitStatus, 0) << same.errors;
    EXPECT_EQ(same.output, "gba and wsc show the same frames (3)\n");

    Bytes map;
    // Two bytes an entry, low byte first, naming tiles 0-59 to match the 60 tiles of 32 bytes in
    // bg.raw; entry 9, for example, names tile 63 % 60 = 3.
    for (unsigned i = 0; i < 32 * 20; ++i)
        map.insert(map.end(), {static_cast<std::uint8_t>(i * 7 % 60), 0});
    folder.write("bg.map", map);
    folder.write("bg.raw", Bytes(60 * 32, 0x21));
    folder.write("bg.pal", distinctPalette(32));
    // Planar like the sheet, since a background and sprites in different display modes are
    // refused. Its tiles 0-59 also stay clear of the sheet's, which start at 100.
    ASSERT_EQ(conv({"--tiles", "planar", "bg", "bgw"}).exitStatus, 0);
    // The first element spells out its type because the loop deduces the list's element type from
    // it; the bare braces after it could not supply one.
    for (const std::vector<std::string>& over : {std::vector<std::string>{}, {"--background", "bgw"}}) {
        SCOPED_TRACE(::testing::PrintToString(over));
        std::vector<std::string> read{"--rom", "--sprite", "16x16"};
        read.insert(read.end(), over.begin(), over.end());
        // Copied before the file names are added, so the storage options come ahead of them. The
        // two runs then differ only in those options and in the output name, which keeps both
        // images for the byte comparison.
        std::vector<std::string> given = read;
        given.insert(given.end(), storage.begin(), storage.end());
        read.insert(read.end(), {"wsc", "read.wsc"});
        given.insert(given.end(), {"wsc", "given.wsc"});
        const RunResult fromDescription = view(read);
        ASSERT_EQ(fromDescription.exitStatus, 0) << fromDescription.errors;
        const RunResult fromOptions = view(given);
        ASSERT_EQ(fromOptions.exitStatus, 0) << fromOptions.errors;
        EXPECT_EQ(folder.read("read.wsc"), folder.read("given.wsc"));
    }

    // One case for each kind of contradiction: tile base, palette base, tile form, layout and
    // compression, and last a converted group in the place where --compare expects a gba one. Each
    // message names both the option and what wsc.h says.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--layout", "wsc", "--sprite", "16x16", "--tile-base", "0", "wsc", "out.png"},
         "--tile-base 0 contradicts wsc.h, which says tile base 100"},
        {{"--rom", "--sprite", "16x16", "--palette-base", "8", "wsc", "out.png"},
         "--palette-base 8 contradicts wsc.h, which says palette base 11"},
        {{"--compare", "--sprite", "16x16", "--tiles", "packed", "gba", "wsc"},
         "--tiles packed contradicts wsc.h, which says planar tiles (display mode 0xC0)"},
        {{"--layout", "gba", "--sprite", "16x16", "wsc", "out.png"},
         "--layout gba contradicts wsc.h, which says WonderSwan Color files"},
        {{"--rom", "--sprite", "16x16", "--compressed=tiles", "wsc", "out.png"},
         "--compressed contradicts wsc.h, which says files stored as they are"},
        {{"--compare", "--sprite", "16x16", "wsc", "wsc"},
         "--compare, which reads its first group as gba, contradicts wsc.h, which says WonderSwan Color files"},
    };
    for (const auto& [arguments, message] : refused) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, "tileview: " + message + "\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.png"));
    }

    // A file that is not the one its description says is named before anything is drawn.
    Bytes tiles = folder.read("wsc.raw");
    // Flips one bit and keeps the file's length, so a check of the size alone would not notice.
    // This comes last in the test because it spoils wsc.raw.
    tiles.front() ^= 0x01;
    folder.write("wsc.raw", tiles);
    const RunResult mixed = view({"--rom", "--sprite", "16x16", "wsc", "out.png"});
    EXPECT_EQ(mixed.exitStatus, 1);
    // The search starts at 11 to skip the colon of "tileview:" at position 8, so the text is
    // compared up to the second colon and the detail after it is left free. Without a second
    // colon, npos + 1 is 0 and the empty string fails the comparison.
    EXPECT_EQ(mixed.errors.substr(0, mixed.errors.find(':', 11) + 1),
              "tileview: wsc.raw is not the file its description wsc.h says:");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.png"));
}

// A frame mirrored from the table as a program mirrors it shows the GBA frame mirrored.
TEST_F(ViewSheet, MirroredFramesFromTheSameTable)
{
    // Frames wider than they are high, so that mixing up width and height while mirroring cannot
    // go unnoticed as it could with a square.
    const std::vector<Frame> frames = patternedFrames({32, 16}, 3, 15);
    const Bytes palette = distinctPalette(16);
    writeSheet(frames, 4, palette);
    convert({"--sprite", "32x16"});
    // The first entry names std::tuple so that the loop can deduce the type of the list. The sheet
    // is converted once, before the loop: only --mirror changes between the pictures.
    for (const auto& [mirror, horizontal, vertical] :
         {std::tuple{"horizontal", true, false}, {"vertical", false, true}, {"both", true, true}}) {
        SCOPED_TRACE(mirror);
        for (const Side side : {Side::gba, Side::wsc})
            expectPicture(side, frames, palette, {"--sprite", "32x16", "--mirror", mirror}, horizontal, vertical);
    }
}

// A sheet in the whole image's order: one 8 x 8 frame a tile number, 8-bit tiles two numbers
// each, the odd ones blank.
TEST_F(ViewSheet, WholeImageSheetIsDrawnByTileNumber)
{
    const std::vector<Frame> tiles = patternedFrames({8, 8}, 6, 30);
    const Bytes palette = distinctPalette(256);
    writeSheet(tiles, 8, palette);
    convert({"--sprite", "2d", "--bits", "8"});
    // The frames the picture should show: tile k of the sheet at number 2k and a blank at 2k + 1.
    // Six tiles make twelve numbers, so frame 4 of the picture must be tile 2.
    std::vector<Frame> numbers;
    for (const Frame& tile : tiles) {
        numbers.push_back(tile);
        numbers.push_back({{8, 8}, std::vector<std::uint8_t>(64, 0)});
    }
    expectPicture(Side::gba, numbers, palette, {"--sprite", "2d", "--bits", "8"});
    expectPicture(Side::wsc, numbers, palette, {"--sprite", "2d"});
}

struct CompareCase {
    std::string what;
    // A plain function pointer, so the lambdas may capture nothing and reach the files only
    // through the folder they are given.
    void (*spoil)(const ScratchFolder&);
    std::string errors;
};

// Each way a converted sheet goes wrong: the first frame and piece that differ, and what each
// file is instead.
TEST_F(ViewSheet, CompareNamesTheFirstDifferingPieceAndWhatEachFileIs)
{
    const std::vector<Frame> frames = patternedFrames({16, 16}, 3, 15);
    const Bytes palette = distinctPalette(16);
    const std::vector<CompareCase> cases{
        {"a pixel changed",
         [](const ScratchFolder& folder) {
             // Changes the low half of the file's last byte, which is one pixel of a packed tile.
             // The expected text shows how far that reaches: only frame 2 has a piece using that
             // tile.
             Bytes tiles = folder.read("wsc.raw");
             tiles.back() ^= 0x01;
             folder.write("wsc.raw", tiles);
         },
         "tileview: wsc: 1 of 3 frames differ; first frame 2, piece at x 8, y 0\n"
         "tileview: wsc.raw is not the sheet's tiles, converted or not: its tile 3 is not the conversion's\n"},
        {"tiles unconverted", [](const ScratchFolder& folder) { folder.write("wsc.raw", folder.read("gba.raw")); },
         "tileview: wsc: 3 of 3 frames differ; first frame 0, piece at x 0, y 8\n"
         "tileview: wsc.raw is the Game Boy Advance sheet's tiles, unconverted\n"},
        {"tiles converted twice",
         [](const ScratchFolder& folder) {
             Bytes tiles = folder.read("wsc.raw");
             // Swaps the two 4-bit pixels of each byte, 0x12 becoming 0x21. The shift is done in
             // int, giving 0x121, and the cast drops the bit above the byte.
             for (std::uint8_t& byte : tiles)
                 byte = static_cast<std::uint8_t>(byte << 4 | byte >> 4);
             folder.write("wsc.raw", tiles);
         },
         "tileview: wsc: 3 of 3 frames differ; first frame 0, piece at x 0, y 8\n"
         "tileview: wsc.raw is the sheet's tiles with the two pixels of each byte swapped: converted twice, or in "
         "the Game Boy Advance's layout\n"},
        {"tiles in bit planes", [](const ScratchFolder& folder) { folder.write("wsc.raw", folder.read("planar.raw")); },
         "tileview: wsc: 3 of 3 frames differ; first frame 0, piece at x 0, y 8\n"
         "tileview: wsc.raw holds the sheet's tiles in bit planes: --tiles planar reads them\n"},
        {"palettes unconverted", [](const ScratchFolder& folder) { folder.write("wsc.pal", folder.read("gba.pal")); },
         "tileview: wsc: 3 of 3 frames differ; first frame 0, piece at x 0, y 8\n"
         "tileview: wsc.pal is the Game Boy Advance sheet's palette, unconverted\n"},
        {"palettes converted twice",
         [](const ScratchFolder& folder) {
             Bytes colours = folder.read("wsc.pal");
             for (std::size_t i = 0; i < colours.size(); i += 2) {
                 // Applies the colour conversion once more to a colour already converted. It takes
                 // the upper four bits of each five-bit channel and puts red in bits 8-11, green
                 // in bits 4-7 and blue in bits 0-3. Full red, 0x001F, converts to 0x0F00; read
                 // again as a GBA colour that gives 0xC0 for green and 1 for blue, so 0x00C1.
                 const unsigned c = colours[i] | colours[i + 1] << 8;
                 const unsigned twice = (c & 0x1E) << 7 | (c & 0x3C0) >> 2 | (c & 0x7800) >> 11;
                 colours[i] = static_cast<std::uint8_t>(twice);
                 colours[i + 1] = static_cast<std::uint8_t>(twice >> 8);
             }
             folder.write("wsc.pal", colours);
         },
         "tileview: wsc: 3 of 3 frames differ; first frame 0, piece at x 0, y 8\n"
         "tileview: wsc.pal is the sheet's palettes converted twice\n"},
        {"the table of another sheet",
         [](const ScratchFolder& folder) { folder.write("wsc.spr", folder.read("other16x32.spr")); },
         "tileview: wsc.spr holds frames of 16 x 32, not 16 x 16\n"
         "tileview: wsc.spr is the table of another sheet: 1 frame of 16 x 32, where the conversion gives 3 "
         "frames of 16 x 16\n"},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet is written and converted afresh for each case, because the case before has
        // spoilt a file of the group wsc.
        writeSheet(frames, 4, palette);
        convert({"--sprite", "16x16"});
        // The same tiles as three frames of 16 x 32, each the first two of ours.
        folder.write("other.raw", sheetTiles(std::vector<Frame>(frames.begin(), frames.begin() + 2), 4));
        folder.write("other.pal", palette);
        // Two 16 x 16 frames hold 8 tiles, which read as 16 x 32 make the single frame the last
        // case's message counts. This group and the planar one must exist before spoil runs, as
        // some cases copy files from them.
        ASSERT_EQ(conv({"--sprite", "16x32", "other", "other16x32"}).exitStatus, 0);
        ASSERT_EQ(conv({"--sprite", "16x16", "--tiles", "planar", "gba", "planar"}).exitStatus, 0);
        c.spoil(folder);
        const RunResult result = compare({"--sprite", "16x16"});
        EXPECT_EQ(result.exitStatus, 1);
        // The whole error text is compared, so the order of the lines counts too: first where the
        // frames differ, then what the file is instead. Standard output stays empty.
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.output, "");
    }
}

} // namespace

} // namespace tileport

namespace tileport {

namespace {

// The test writes no files for the groups g and w, so each refusal has to come from the command
// line alone.
TEST_F(ViewSheet, MalformedSheetCommandLinesAreRefused)
{
    // The bases are tried just outside their ranges: palette 7 below 8-15, and tile 512 above
    // 0-511.
    expectViewRefuses({
        {{"--sprite", "24x24", "--layout", "gba", "g", "g.png"},
         "--sprite takes a sprite size in pixels (8x8, 16x16, 32x32, 64x64, 16x8, 32x8, 32x16, 64x32, 8x16, 8x32, "
         "16x32, 32x64), item or 2d, not '24x24'"},
        {{"--sprite", "16x16", "--layout", "gba", "--width", "4", "g", "g.png"},
         "--sprite reads a sheet, which has no map: --width, --blocks and --affine do not go with it"},
        {{"--sprite", "16x16", "--layout", "wsc", "--backdrop", "g", "g.png"},
         "--backdrop does not go with --sprite: colour 0 of a frame always shows the backdrop"},
        {{"--sprite", "16x16", "--layout", "wsc", "--palette-base", "7", "g", "g.png"},
         "sprites use palettes 8-15: --palette-base 7 is not one of them"},
        {{"--sprite", "16x16", "--layout", "wsc", "--tile-base", "512", "g", "g.png"},
         "sprites use tiles 0-511: --tile-base 512 is past them"},
        {{"--mirror", "both", "--layout", "wsc", "g", "g.png"}, "--mirror draws a sprite sheet's frames: give --sprite"},
        {{"--sprite", "16x16", "--mirror", "left", "--layout", "wsc", "g", "g.png"},
         "--mirror takes horizontal, vertical or both, not 'left'"},
        {{"--sprite", "16x16", "--mirror", "both", "--compare", "g", "w"}, "--mirror goes only with a sheet's picture"},
        {{"--sprite", "16x16", "--info", "g"}, "--sprite does not go with --info"},
    });
}

// The GBA sheet given as it is makes the image its conversion makes.
TEST_F(ViewSheet, GbaSheetMakesTheImageOfItsConversion)
{
    const Bytes palette = distinctPalette(16);
    const std::vector<Frame> frames = patternedFrames({16, 16}, 5, 15);
    writeSheet(frames, 4, palette);
    ASSERT_EQ(conv({"--sprite", "16x16", "gba", "wsc"}).exitStatus, 0);
    ASSERT_EQ(view({"--rom", "--sprite", "16x16", "wsc", "w.wsc"}).exitStatus, 0);
    // Given the gba group itself, tileview has to convert it on the way to the image. Comparing
    // the two images byte for byte ties that path to tileconv's result, so a change to one
    // conversion that misses the other fails here.
    const RunResult gba = view({"--rom", "--layout", "gba", "--sprite", "16x16", "gba", "g.wsc"});
    ASSERT_EQ(gba.exitStatus, 0) << gba.errors;
    EXPECT_EQ(folder.read("g.wsc"), folder.read("w.wsc"));
}

// An output that is a file the run reads is refused and that file kept: the item header of
// --sprite item, a copy's description (a sheet's, and a background's, read for its shape), a
// background's file a sheet is shown over, the palette given apart.
TEST_F(ViewSheet, OutputThatIsReadFromIsRefused)
{
    writeSheet(patternedFrames({16, 16}, 2, 15), 4, distinctPalette(16));
    folder.write("bn_sprite_items_gba.h", textBytes(itemHeader("gba", 2)));
    ASSERT_EQ(conv({"--sprite", "item", "gba", "wsc"}).exitStatus, 0);
    // The smallest background that converts: two rows of 32 two-byte entries, all naming tile 0,
    // one tile of 32 bytes and one palette of 16 colours.
    folder.write("bg.map", Bytes(32 * 2 * 2, 0));
    folder.write("bg.raw", Bytes(32, 0));
    folder.write("bg.pal", Bytes(32, 0));
    ASSERT_EQ(conv({"bg", "bgw"}).exitStatus, 0);
    // Some outputs are spelled with a leading "./" where the group's file is not, so comparing the
    // names as text would miss them. The message gives the output as it was typed, then the file
    // it turns out to be.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--sprite", "item", "--layout", "gba", "gba", "bn_sprite_items_gba.h"},
         "bn_sprite_items_gba.h: it is bn_sprite_items_gba.h"},
        {{"--rom", "--sprite", "item", "--layout", "gba", "gba", "./bn_sprite_items_gba.h"},
         "./bn_sprite_items_gba.h: it is bn_sprite_items_gba.h"},
        {{"--sprite", "item", "--layout", "wsc", "wsc", "wsc.h"}, "wsc.h: it is wsc.h"},
        {{"--layout", "wsc", "bgw", "bgw.h"}, "bgw.h: it is bgw.h"},
        {{"--rom", "bgw", "./bgw.h"}, "./bgw.h: it is bgw.h"},
        {{"--rom", "--sprite", "item", "--background", "bgw", "wsc", "bgw.map"}, "bgw.map: it is bgw.map"},
        {{"--layout", "gba", "--palette", "gba.pal", "bg", "gba.pal"}, "gba.pal: it is gba.pal"},
    };
    // Taken after every group is written, so it holds each file's bytes as they must remain
    // through all the refused runs below.
    const std::vector<std::string> names = folder.names();
    std::vector<Bytes> before;
    for (const std::string& name : names)
        before.push_back(folder.read(name));
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, "tileview: cannot write " + message + ", one of the group's files\n");
        EXPECT_EQ(result.exitStatus, 1);
        // The list of names must match exactly, so a leftover or half-written file fails as well
        // as a missing one. It is an ASSERT because the loop after it reads each file by name.
        ASSERT_EQ(folder.names(), names);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(folder.read(names[i]), before[i]) << names[i];
    }
    // tileconv's description of a copy named so is the item header it reads.
    const RunResult converted = conv({"--sprite", "item", "gba", "bn_sprite_items_gba"});
    EXPECT_EQ(converted.errors, "tileconv: cannot write bn_sprite_items_gba.h: it is bn_sprite_items_gba.h, one of "
                                "the group's files\n");
    EXPECT_EQ(converted.exitStatus, 1);
    ASSERT_EQ(folder.names(), names);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(folder.read(names[i]), before[i]) << names[i];
}

// A sheet without its description read with a tile base other than its own names the first
// piece whose tile the file does not hold, and no picture is written.
TEST_F(ViewSheet, TilesBeyondTheFileNameTheFrameAndPiece)
{
    const std::vector<Frame> frames = patternedFrames({16, 16}, 2, 15);
    writeSheet(frames, 4, distinctPalette(16));
    convert({"--sprite", "16x16", "--tile-base", "500"});
    // With wsc.h present, tileview would take tile base 500 from it. Without it the base falls
    // back to 0, while the table still names tiles from 500.
    std::filesystem::remove(folder.path() / "wsc.h");
    // A 4-bit tile takes 32 bytes. The number is worked out from the file because the test does
    // not fix how many tiles the conversion stores.
    const std::size_t tiles = folder.read("wsc.raw").size() / 32;
    const RunResult result = view({"--sprite", "16x16", "--layout", "wsc", "wsc", "wsc.png"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.errors, "tileview: wsc.spr: frame 0's piece at x 0, y 8 names tile 500; wsc.raw holds " +
                                 std::to_string(tiles) + " tiles from tile base 0\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "wsc.png"));
    const RunResult table = view({"--rom", "--sprite", "2d", "wsc", "wsc.wsc"});
    EXPECT_EQ(table.exitStatus, 1);
    EXPECT_EQ(table.errors,
              "tileview: wsc.spr is the frame table of frames of 16 x 16, not a tile table (--sprite 2d)\n");
}

// A sheet's ROM image needs frames, and the sprites' tiles 0-511 to hold what it shows; else
// nothing is written.
TEST_F(ViewSheet, RomImageRefusesWhatSpritesCannotShow)
{
    writeSheet(patternedFrames({16, 16}, 2, 15), 4, distinctPalette(16));
    ASSERT_EQ(conv({"--sprite", "2d", "gba", "tiles"}).exitStatus, 0);
    convert({"--sprite", "16x16"});
    // Otherwise the --tile-base values below would be refused for contradicting the description,
    // before the range of tiles is looked at.
    std::filesystem::remove(folder.path() / "wsc.h");
    const std::size_t tiles = folder.read("wsc.raw").size() / 32;
    // A base of 513 - tiles puts the last tile at 512, one past the sprites' range: 8 tiles would
    // take 505-512.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--rom", "--sprite", "2d", "tiles", "s.wsc"},
         "tileview: tiles.spr is a tile table, which has no frames to show: --rom shows a sheet of frames\n"},
        {{"--rom", "--sprite", "16x16", "--tile-base", std::to_string(513 - tiles), "wsc", "s.wsc"},
         "tileview: wsc.raw's " + std::to_string(tiles) + " tiles from tile base " + std::to_string(513 - tiles) +
             " pass tile 511: sprites use tiles 0-511\n"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const RunResult result = view(arguments);
        EXPECT_EQ(result.errors, message);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.wsc"));
    }
    // One lower, the last tile is 511 and the sheet just fits: 8 tiles would take 504-511. This
    // run writes s.wsc, so it must follow the loop, which expects that file not to exist.
    const RunResult fits = view({"--rom", "--sprite", "16x16", "--tile-base", std::to_string(512 - tiles), "wsc",
                                 "s.wsc"});
    EXPECT_EQ(fits.exitStatus, 0) << fits.errors;
}

} // namespace

} // namespace tileport
