#include "tileview/options.hpp"

#include "run/argumentScan.hpp"
#include "outputs/outputFile.hpp"
#include "outputs/outputName.hpp"
#include "run/storageOptions.hpp"

#include <optional>
#include <vector>

namespace tileport {

namespace {

constexpr unsigned largestScale = 64;

struct Parser {
    std::span<const char* const> arguments;
    std::size_t next = 0;
    ViewOptions options;
    bool layoutGiven = false;
    bool scaleGiven = false;
    bool compare = false;
    bool verbose = false;
    bool rom = false;
    bool backdrop = false;
    bool blocks = false;
    bool info = false;
    SourceOptions source;
    bool widthGiven = false;
    bool palettesGiven = false;
    bool reduceColours = false;
    std::optional<SpriteOption> sprite;
    std::optional<Mirror> mirror;
    std::string background;
    Layout layout = Layout::gba;
    StorageOptions storage;
    std::vector<std::string> operands;

    // The option's value: after '=' in the same argument, or the next argument.
    std::optional<std::string_view> valueOf(std::string_view argument, std::string_view name)
    {
        return optionValue(argument, name, arguments, next);
    }

    std::optional<UsageError> readOption(std::string_view argument)
    {
        const std::string_view name = argument.substr(0, argument.find('='));
        if (name == "--affine") {
            if (name.size() != argument.size())
                return UsageError{"option '" + std::string(name) + "' takes no value"};
            storage.affine = true;
            storage.gbaOption = "--affine";
            return std::nullopt;
        }
        if (name == "--compare" || name == "--verbose" || name == "-v" || name == "--rom" || name == "--backdrop" ||
            name == "--blocks") {
            if (name.size() != argument.size())
                return UsageError{"option '" + std::string(name) + "' takes no value"};
            (name == "--compare"    ? compare
             : name == "--rom"      ? rom
             : name == "--backdrop" ? backdrop
             : name == "--blocks"   ? blocks
                                    : verbose) = true;
            return std::nullopt;
        }
        if (name == "--reduce-colours") {
            if (name.size() != argument.size())
                return UsageError{"option '--reduce-colours' takes no value"};
            reduceColours = true;
            return std::nullopt;
        }
        if (name == "--info") {
            if (name.size() != argument.size())
                return UsageError{"option '--info' takes no value"};
            info = true;
            return std::nullopt;
        }
        if (name == "--compressed")
            return readCompressed(argument);
        const bool storageOption = isStorageOption(name);
        if (name != "--layout" && name != "--width" && name != "--scale" && name != "--palettes" && name != "--palette" &&
            name != "--sprite" && name != "--mirror" && name != "--background" && !storageOption)
            return UsageError{"unrecognised option '" + std::string(argument) + "'"};
        const auto value = valueOf(argument, name);
        if (!value)
            return UsageError{"option '" + std::string(name) + "' needs a value"};
        if (name == "--sprite" || name == "--mirror")
            return readSheetOption(name, *value);
        if (storageOption) {
            if (auto error = storage.read(name, *value))
                return UsageError{*error};
            return std::nullopt;
        }
        if (name == "--background") {
            if (value->empty())
                return UsageError{"--background takes a converted group's name"};
            background = std::string(*value);
            return std::nullopt;
        }
        if (name == "--palette") {
            if (value->empty())
                return UsageError{"--palette takes an array source's palette (FILE.s[:NAME]) or a file"};
            source.palette = std::string(*value);
            return std::nullopt;
        }
        // The conversion's limit, taken so that --compare takes the conversion's own options;
        // the files say what they hold.
        if (name == "--palettes") {
            if (!numberIn(*value, 1, 16))
                return UsageError{"--palettes takes a number of palettes from 1 to 16, not '" + std::string(*value) +
                                  "'"};
            palettesGiven = true;
            return std::nullopt;
        }
        if (name == "--layout") {
            if (*value != "gba" && *value != "wsc")
                return UsageError{"--layout takes gba or wsc, not '" + std::string(*value) + "'"};
            layout = *value == "gba" ? Layout::gba : Layout::wsc;
            layoutGiven = true;
        } else if (name == "--width") {
            const auto width = numberIn(*value, 1, largestWidth);
            if (!width)
                return UsageError{"--width takes a number of cells from 1 to " + std::to_string(largestWidth) +
                                  ", not '" + std::string(*value) + "'"};
            options.shape.widthCells = *width;
            options.shape.widthGiven = true;
            widthGiven = true;
            source.widthGiven = true;
        } else {
            const auto scale = numberIn(*value, 1, largestScale);
            if (!scale)
                return UsageError{"--scale takes a whole number from 1 to " + std::to_string(largestScale) +
                                  ", not '" + std::string(*value) + "'"};
            options.scale = static_cast<unsigned>(*scale);
            scaleGiven = true;
        }
        return std::nullopt;
    }

    std::optional<UsageError> readSheetOption(std::string_view name, std::string_view value)
    {
        if (name == "--sprite") {
            sprite = readSpriteOption(value);
            if (!sprite)
                return UsageError{"--sprite takes " + std::string(spriteOptionValues) + ", not '" + std::string(value) +
                                  "'"};
            return std::nullopt;
        }
        if (value != "horizontal" && value != "vertical" && value != "both")
            return UsageError{"--mirror takes horizontal, vertical or both, not '" + std::string(value) + "'"};
        mirror = value == "horizontal" ? Mirror::horizontal : value == "vertical" ? Mirror::vertical : Mirror::both;
        return std::nullopt;
    }

    // A sheet has no map; sprites use tiles 0-511 and palettes 8-15, from palette 8 unless given.
    std::optional<UsageError> sheetRefusal(bool drawn)
    {
        if (!sprite)
            return mirror ? std::optional(UsageError{"--mirror draws a sprite sheet's frames: give --sprite"})
                          : std::nullopt;
        if (widthGiven || blocks || storage.affine)
            return UsageError{"--sprite reads a sheet, which has no map: --width, --blocks and --affine do not go "
                              "with it"};
        if (source.compressed.map)
            return UsageError{"--sprite reads a sheet, which has no map: --compressed names its tiles and palette"};
        if (backdrop)
            return UsageError{"--backdrop does not go with --sprite: colour 0 of a frame always shows the backdrop"};
        if (mirror && !drawn)
            return UsageError{"--mirror goes only with a sheet's picture"};
        if (storage.tileBase >= 512)
            return UsageError{"sprites use tiles 0-511: --tile-base " + std::to_string(storage.tileBase) +
                              " is past them"};
        if (!storage.paletteBaseGiven)
            storage.paletteBase = 8;
        if (storage.paletteBase < 8)
            return UsageError{"sprites use palettes 8-15: --palette-base " + std::to_string(storage.paletteBase) +
                              " is not one of them"};
        return std::nullopt;
    }

    // Alone, all three files; with a list (after '=', or as the next argument when that is one),
    // the files it names.
    std::optional<UsageError> readCompressed(std::string_view argument)
    {
        if (auto error = readCompressedOption(argument, arguments, next, source.compressed))
            return UsageError{*error};
        return std::nullopt;
    }

    ViewCommand infoCommand() const
    {
        if (compare)
            return UsageError{"--compare does not go with --info"};
        if (layoutGiven)
            return UsageError{"--layout does not go with --info: both layouts are tried"};
        if (sprite || mirror)
            return UsageError{std::string(sprite ? "--sprite" : "--mirror") + " does not go with --info"};
        if (scaleGiven || rom || backdrop || verbose)
            return UsageError{std::string(scaleGiven ? "--scale" : rom ? "--rom" : backdrop ? "--backdrop" : "--verbose") +
                              " does not go with --info"};
        // The Game Boy Advance side is read as its header says; the WonderSwan Color side may be
        // stored as tileconv writes copies (planar, from a base), where no description says so.
        if (storage.gbaOption || palettesGiven || reduceColours)
            return UsageError{std::string(storage.gbaOption ? *storage.gbaOption
                                          : palettesGiven   ? "--palettes"
                                                            : "--reduce-colours") +
                              " does not go with --info"};
        if (operands.size() != 1)
            return UsageError{"expected a group name, got " + operandCount()};
        return InfoOptions{options.shape, sourceGiven(), operands[0], storage.wscFormat()};
    }

    // The first group is always read as gba and the second as wsc, and nothing is drawn.
    ViewCommand compareCommand()
    {
        if (layoutGiven)
            return UsageError{"--layout does not go with --compare: the first group is read as gba, the second as wsc"};
        if (scaleGiven)
            return UsageError{"--scale does not go with --compare: no picture is written"};
        if (rom)
            return UsageError{"--rom does not go with --compare"};
        if (backdrop)
            return UsageError{"--backdrop does not go with --compare: no picture is written"};
        if (operands.size() != 2)
            return UsageError{"expected a gba group and a wsc group, got " + operandCount()};
        if (auto error = sheetRefusal(false))
            return *error;
        return CompareOptions{storage.gbaFormat(), storage.wscFormat(), shapeFor(storage.affine), sourceGiven(),
                              verbose, reduceColours, operands[0], operands[1], sprite};
    }

    SourceOptions sourceGiven() const
    {
        SourceOptions given = source;
        given.bitsGiven = storage.bits.has_value();
        given.affineGiven = storage.affine;
        given.tilesGiven = storage.tilesGiven;
        given.tileBaseGiven = storage.tileBaseGiven;
        given.paletteBaseGiven = storage.paletteBaseGiven;
        return given;
    }

    MapShape shapeFor(bool affine) const
    {
        MapShape shape = options.shape;
        if (affine && !widthGiven)
            shape.widthCells = 0;
        return shape;
    }

    // Each storage option goes with the layout whose files it describes.
    std::optional<UsageError> checkStorage(Layout given)
    {
        if (given == Layout::wsc && storage.gbaOption)
            return UsageError{std::string(*storage.gbaOption) +
                              " describes Game Boy Advance files: it goes with --layout gba or --compare"};
        if (given == Layout::gba && storage.wscOption)
            return UsageError{std::string(*storage.wscOption) +
                              " describes WonderSwan Color files: it goes with --layout wsc or --compare"};
        options.format = given == Layout::gba ? storage.gbaFormat() : storage.wscFormat();
        options.shape = shapeFor(given == Layout::gba && storage.affine);
        return std::nullopt;
    }

    ViewCommand drawCommand()
    {
        if (verbose)
            return UsageError{"--verbose goes only with --compare"};
        if (palettesGiven || reduceColours)
            return UsageError{std::string(palettesGiven ? "--palettes" : "--reduce-colours") +
                              " goes only with --compare, which takes the options of the conversion"};
        if (rom)
            return romCommand();
        if (!layoutGiven)
            return UsageError{"--layout gba or --layout wsc is required"};
        if (auto error = sheetRefusal(true))
            return *error;
        if (auto error = checkStorage(layout))
            return *error;
        if (operands.size() != 2)
            return UsageError{"expected a group name and an output file, got " + operandCount()};
        if (auto error = outputRefused())
            return *error;
        options.backdrop = backdrop;
        options.source = sourceGiven();
        options.group = operands[0];
        options.output = operands[1];
        options.sprite = sprite;
        options.mirror = mirror.value_or(Mirror::none);
        return options;
    }

    // The files are in the WonderSwan Color layouts unless --layout says otherwise.
    ViewCommand romCommand()
    {
        if (scaleGiven)
            return UsageError{"--scale does not go with --rom: the console shows every pixel once"};
        if (backdrop)
            return UsageError{"--backdrop does not go with --rom: the console always shows the backdrop"};
        if (auto error = sheetRefusal(false))
            return *error;
        if (auto error = checkStorage(layoutGiven ? layout : Layout::wsc))
            return *error;
        if (operands.size() != 2)
            return UsageError{"expected a group name and an image file, got " + operandCount()};
        if (auto error = outputRefused())
            return *error;
        options.rom = true;
        options.sprite = sprite;
        options.background = background;
        options.source = sourceGiven();
        options.group = operands[0];
        options.output = operands[1];
        return options;
    }

    // A folder's name or a device's is refused before anything is read; "-" is standard output.
    std::optional<UsageError> outputRefused() const
    {
        if (operands[1] == standardOutputName)
            return std::nullopt;
        if (const auto why = whyNotAFileName(operands[1]))
            return UsageError{"an output is a file's name: " + *why};
        return std::nullopt;
    }

    ViewCommand command()
    {
        if (blocks) {
            const std::size_t width = options.shape.widthCells;
            if (width % blockSide != 0)
                return UsageError{"--blocks reads the map as 32 x 32-cell screen blocks: --width must be a multiple "
                                  "of 32, not " + std::to_string(width)};
            options.shape.screenBlocks = true;
            source.blocksGiven = true;
        }
        if (auto error = storage.check(blocks))
            return UsageError{*error};
        if (!background.empty() && (!rom || !sprite || info || compare))
            return UsageError{"--background goes only with --rom --sprite: the sheet's frames shown over it"};
        if (info)
            return infoCommand();
        return compare ? compareCommand() : drawCommand();
    }

    std::string operandCount() const
    {
        return std::to_string(operands.size()) + " operand" + (operands.size() == 1 ? "" : "s");
    }
};

} // namespace

ViewCommand readViewOptions(std::span<const char* const> arguments)
{
    return readCommandLine<Parser, ShowHelp, ShowVersion, ViewCommand>(arguments);
}

std::string viewHelp(std::string_view invocationName)
{
    const std::string name(invocationName);
    return "Usage: " + name + " --layout gba|wsc [--width CELLS] [--blocks] [--scale N] [--backdrop] GROUP OUT.png\n"
           "  or:  " + name + " --rom [--layout gba|wsc] [--width CELLS] [--blocks] GROUP OUT.wsc\n"
           "  or:  " + name + " --compare [--width CELLS] [--blocks] [-v] GBA_GROUP WSC_GROUP\n"
           "  or:  " + name + " --info [--width CELLS] [--blocks] GROUP\n"
           "  or:  " + name + " --sprite WxH|item|2d --layout gba|wsc [--mirror horizontal|vertical|both]\n"
           "                [--scale N] SHEET OUT.png\n"
           "  or:  " + name + " --compare --sprite WxH|item|2d [-v] GBA_SHEET WSC_SHEET\n"
           "  or:  " + name + " --rom --sprite WxH|item|2d [--background GROUP] SHEET OUT.wsc\n"
           "Game Boy Advance files (--layout gba, the first group of --compare) may also take\n"
           "[--bits 4|8] [--affine]; WonderSwan Color files (--layout wsc, --rom, the second\n"
           "group of --compare, --info) [--tiles packed|planar] [--tile-base N] [--palette-base N];\n"
           "--compare also takes the conversion's [--palettes N], which changes nothing here,\n"
           "and [--reduce-colours]: the colours tileconv merged are told, not a difference.\n"
           "Draws the background that GROUP.map, GROUP.raw and GROUP.pal show, as a PNG picture\n"
           "or as a WonderSwan Color ROM image that shows it (OUT '-' is standard output), or\n"
           "checks that a group converted to the WonderSwan Color layouts shows the screen its\n"
           "Game Boy Advance sources show, or says what a group is.\n"
           "GROUP may be a C or assembler source (FILE.c, FILE.h, FILE.s) holding the arrays\n"
           "NAMETiles, NAMEMap and NAMEPal; FILE:NAME chooses one of several. What its header\n"
           "comment says of the tiles' bits, an affine map, the map's size and screen blocks is\n"
           "the default. A copy tileconv wrote (a background or a sprite sheet) is read in the\n"
           "shape, tiles and bases its description GROUP.h says, and its files checked against\n"
           "it. GROUP may also be\n"
           "MAP,TILES,PALETTES: its three files named one by one.\n"
           "\n"
           "  --layout gba|wsc  the files are in the Game Boy Advance or WonderSwan Color layout\n"
           "                    (with --rom, wsc unless given; gba files are converted in memory)\n"
           "  --width CELLS     map cells in a row (default 32); the rows follow from the map\n"
           "  --blocks          the map is stored as 32 x 32-cell screen blocks of 2048 bytes,\n"
           "                    CELLS / 32 blocks to a row from the top-left (CELLS a multiple of 32)\n"
           "  --bits 4|8        gba tiles of 4 bits a pixel (default) or 8, with one palette\n"
           "                    of 256 colours\n"
           "  --affine          a gba affine map: one byte a cell, 8-bit tiles; without --width,\n"
           "                    a square told by its size\n"
           "  --tiles packed|planar\n"
           "                    wsc tiles packed (default) or in bit planes (display mode 0xC0)\n"
           "  --tile-base N     wsc entries name tiles from N (0-1023) on, the first in the file\n"
           "  --palette-base N  wsc entries name palettes from N (0-15) on, the first in the file\n"
           "  --palette SOURCE[:NAME]|FILE\n"
           "                    the palette of GROUP (of --compare, GBA_GROUP) is another\n"
           "                    source's NAMEPal, or a file of colours\n"
           "  --scale N         draw every pixel as N x N pixels (default 1, at most 64)\n"
           "  --backdrop        draw colour index 0 with colour 0 of palette 0, as the console\n"
           "                    shows it, instead of colour 0 of the cell's palette\n"
           "  --rom             write a ROM image that shows the map from its top-left corner;\n"
           "                    the X pad moves the view one cell a press, repeating when held\n"
           "  --compare         compare every pixel of the two screens, each channel to the four\n"
           "                    bits the WonderSwan Color keeps; say where they differ\n"
           "  -v, --verbose     with --compare, also say when the screens are the same\n"
           "  --info            say what the group's files are, one fact a line\n"
           "  --sprite WxH|item|2d  the group is a sprite sheet (SHEET.raw, SHEET.pal, and for\n"
           "                    wsc the frame table SHEET.spr), as tileconv --sprite reads it:\n"
           "                    every frame drawn as the console composes it, numbered, 16 a row\n"
           "  --mirror horizontal|vertical|both\n"
           "                    with --sprite, each frame drawn mirrored (wsc: from the same table)\n"
           "  --compressed[=map,tiles,palette]  the files named (all three when none is) are\n"
           "                    compressed as the GBA BIOS decompresses them\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Exit status: 0 when the output was written, the screens are the same or --info read\n"
           "the files, 1 when the screens differ, the files cannot be read, drawn or shown on the\n"
           "console or the output cannot be written, 2 on a malformed command line.\n";
}

} // namespace tileport
