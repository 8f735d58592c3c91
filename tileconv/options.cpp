#include "tileconv/options.hpp"

#include "error/toolError.hpp"
#include "run/argumentScan.hpp"
#include "outputs/outputName.hpp"
#include "sources/buildFolder.hpp"

#include <optional>
#include <vector>

namespace tileport {

namespace {

struct Parser {
    std::span<const char* const> arguments;
    std::size_t next = 0;
    ConvOptions options;
    bool bitsGiven = false;
    bool paletteBaseGiven = false;
    bool frameByFrame = false;
    bool behind = false;
    bool mapOptionGiven = false; // --width, --blocks or --affine, which a sprite sheet has no use for
    // The first option given but --tiles and --format, which a build's items take from their headers.
    std::string notForBuild;
    std::vector<std::string> operands;

    // The option's value: after '=' in the same argument, or the next argument.
    std::optional<std::string_view> valueOf(std::string_view argument, std::string_view name)
    {
        return optionValue(argument, name, arguments, next);
    }

    static ConvUsageError outOfRange(std::string_view name, std::string_view what, std::string_view value)
    {
        return {std::string(name) + " takes " + std::string(what) + ", not '" + std::string(value) + "'"};
    }

    std::optional<ConvUsageError> readOption(std::string_view argument)
    {
        BackgroundOptions& background = options.background;
        const std::string_view name = argument.substr(0, argument.find('='));
        if (name != "--tiles" && name != "--format" && name != "--together" && notForBuild.empty())
            notForBuild = name;
        if (name == "--together") {
            if (name.size() != argument.size())
                return ConvUsageError{"option '--together' takes no value"};
            options.together = true;
            return std::nullopt;
        }
        if (name == "--frame-by-frame" || name == "--behind") {
            if (name.size() != argument.size())
                return ConvUsageError{"option '" + std::string(name) + "' takes no value"};
            (name == "--behind" ? behind : frameByFrame) = true;
            return std::nullopt;
        }
        if (name == "--affine" || name == "--blocks") {
            if (name.size() != argument.size())
                return ConvUsageError{"option '" + std::string(name) + "' takes no value"};
            mapOptionGiven = true;
            (name == "--affine" ? background.affine : background.shape.screenBlocks) = true;
            options.blocksGiven = options.blocksGiven || name == "--blocks";
            return std::nullopt;
        }
        if (name == "--dedupe" || name == "--keep-banks" || name == "--reduce-colours" ||
            name == "--backdrop-transparent") {
            if (name.size() != argument.size())
                return ConvUsageError{"option '" + std::string(name) + "' takes no value"};
            (name == "--dedupe"           ? background.dedupe
             : name == "--keep-banks"     ? background.keepBanks
             : name == "--reduce-colours" ? background.reduceColours
                                          : background.backdropTransparent) = true;
            return std::nullopt;
        }
        if (name == "--compressed")
            return readCompressed(argument);
        if (name != "--bits" && name != "--width" && name != "--tiles" && name != "--tile-base" &&
            name != "--palette-base" && name != "--palettes" && name != "--sprite" && name != "--format" &&
            name != "--palette")
            return ConvUsageError{"unrecognised option '" + std::string(argument) + "'"};
        const auto value = valueOf(argument, name);
        if (!value)
            return ConvUsageError{"option '" + std::string(name) + "' needs a value"};
        if (name == "--sprite")
            return readSprite(*value);
        if (name == "--palette") {
            if (value->empty())
                return ConvUsageError{"--palette takes an array source's palette (FILE.s[:NAME]) or a file"};
            options.paletteFrom = std::string(*value);
            return std::nullopt;
        }
        if (name == "--format") {
            if (*value != "c" && *value != "asm")
                return outOfRange(name, "c or asm", *value);
            options.format = *value == "c" ? DataFormat::c : DataFormat::assembler;
            return std::nullopt;
        }
        if (name == "--bits") {
            if (*value != "4" && *value != "8")
                return outOfRange(name, "4 or 8", *value);
            background.bits = *value == "4" ? 4 : 8;
            bitsGiven = true;
            options.bitsGiven = true;
        } else if (name == "--tiles") {
            if (*value != "packed" && *value != "planar")
                return outOfRange(name, "packed or planar", *value);
            background.tiles = *value == "packed" ? TileLayout::packed : TileLayout::planar;
        } else if (name == "--width") {
            const auto width = numberIn(*value, 1, largestWidth);
            if (!width)
                return outOfRange(name, "a number of cells from 1 to " + std::to_string(largestWidth), *value);
            background.shape.widthCells = *width;
            background.widthGiven = true;
            mapOptionGiven = true;
        } else {
            const unsigned long smallest = name == "--palettes" ? 1 : 0;
            const unsigned long largest = name == "--tile-base" ? 1023 : name == "--palettes" ? 16 : 15;
            const auto number = numberIn(*value, smallest, largest);
            if (!number)
                return outOfRange(name, "a number from " + std::to_string(smallest) + " to " + std::to_string(largest),
                                  *value);
            (name == "--tile-base"      ? background.tileBase
             : name == "--palette-base" ? background.paletteBase
                                        : background.palettes) = static_cast<unsigned>(*number);
            paletteBaseGiven = paletteBaseGiven || name == "--palette-base";
        }
        return std::nullopt;
    }

    // WxH, one of the console's twelve sprite sizes; item, the size the item header beside the
    // source says; 2d, no frames: the whole image's tiles in its rows.
    std::optional<ConvUsageError> readSprite(std::string_view value)
    {
        const std::optional<SpriteOption> read = readSpriteOption(value);
        if (!read)
            return outOfRange("--sprite", spriteOptionValues, value);
        SheetRequest request;
        request.frame = read->frame;
        if (read->frame == SheetFrame::given)
            request.sheet.frame = read->size;
        options.sprite = request;
        return std::nullopt;
    }

    // The background options a sheet shares, checked against what sprites may use.
    std::optional<ConvUsageError> sheetCommand()
    {
        const BackgroundOptions& background = options.background;
        SheetRequest& request = *options.sprite;
        SpriteSheetOptions& sheet = request.sheet;
        if (mapOptionGiven)
            return ConvUsageError{"--sprite converts a sheet, which has no map: --width, --blocks and --affine do not "
                                  "go with it"};
        if (options.compressed.map)
            return ConvUsageError{"--sprite converts a sheet, which has no map: --compressed names its tiles and "
                                  "palette"};
        if (frameByFrame && request.frame == SheetRequest::Frame::wholeImage)
            return ConvUsageError{"--frame-by-frame needs frames: --sprite 2d has none"};
        if (background.tileBase >= spriteTiles)
            return ConvUsageError{"sprites use tiles 0-511: --tile-base " + std::to_string(background.tileBase) +
                                  " is past them"};
        sheet.paletteBase = paletteBaseGiven ? background.paletteBase : firstSpritePalette;
        if (sheet.paletteBase < firstSpritePalette)
            return ConvUsageError{"sprites use palettes 8-15: --palette-base " + std::to_string(sheet.paletteBase) +
                                  " is not one of them"};
        if (sheet.paletteBase + background.palettes > 16)
            return ConvUsageError{"--palettes " + std::to_string(background.palettes) + " from palette base " +
                                  std::to_string(sheet.paletteBase) + " passes palette 15: at most " +
                                  std::to_string(16 - sheet.paletteBase) + " fit"};
        sheet.bits = background.bits;
        sheet.tiles = background.tiles;
        sheet.tileBase = background.tileBase;
        sheet.palettes = background.palettes;
        sheet.frameByFrame = frameByFrame;
        sheet.inFront = !behind;
        sheet.reduceColours = background.reduceColours;
        return std::nullopt;
    }

    // Alone, all three files; with a list (after '=', or as the next argument when that is one),
    // the files it names.
    std::optional<ConvUsageError> readCompressed(std::string_view argument)
    {
        if (auto error = readCompressedOption(argument, arguments, next, options.compressed))
            return ConvUsageError{*error};
        return std::nullopt;
    }

    // Sources and an output folder: each item converted as its headers say.
    ConvCommand buildCommand()
    {
        if (!notForBuild.empty())
            return ConvUsageError{notForBuild + " does not go with a folder or a list of sources: each item is "
                                  "converted as its headers say, and --tiles, --format and --together alone are "
                                  "taken for them all"};
        options.build = true;
        options.sources.assign(operands.begin(), operands.end() - 1);
        options.wscGroup = operands.back();
        std::string folder = options.wscGroup;
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
            folder.pop_back();
        if (const auto device = windowsDeviceOf(folder))
            return ConvUsageError{"the output folder '" + options.wscGroup + "' names the device " + *device +
                                  " on Windows"};
        return options;
    }

    ConvCommand command()
    {
        BackgroundOptions& background = options.background;
        if (operands.size() > 2 || (operands.size() == 2 && namesAFolder(operands[0])))
            return buildCommand();
        if (options.together)
            return ConvUsageError{"--together places the sprite sheets of a folder or a list of sources in one "
                                  "sprite space: give a folder, or more than one source"};
        if (!options.sprite && (frameByFrame || behind))
            return ConvUsageError{std::string(frameByFrame ? "--frame-by-frame" : "--behind") +
                                  " is for sprite sheets: give --sprite"};
        if (options.sprite)
            if (auto error = sheetCommand())
                return *error;
        if (background.affine) {
            if (bitsGiven && background.bits != 8)
                return ConvUsageError{"--affine maps have 8-bit tiles: --bits 4 does not go with it"};
            if (background.shape.screenBlocks)
                return ConvUsageError{"--blocks does not go with --affine: an affine map is stored in rows"};
            background.bits = 8;
        }
        if (background.shape.screenBlocks && background.shape.widthCells % blockSide != 0)
            return ConvUsageError{"--blocks reads the map as 32 x 32-cell screen blocks: --width must be a multiple "
                                  "of 32, not " + std::to_string(background.shape.widthCells)};
        if (!options.sprite && background.paletteBase + background.palettes > 16)
            return ConvUsageError{"--palettes " + std::to_string(background.palettes) + " from --palette-base " +
                                  std::to_string(background.paletteBase) + " passes palette 15: at most " +
                                  std::to_string(16 - background.paletteBase) + " fit"};
        if (operands.size() != 2)
            return ConvUsageError{"expected a gba group and a wsc group, or sources and an output folder, got " +
                                  std::to_string(operands.size()) + " operand" + (operands.size() == 1 ? "" : "s")};
        options.gbaGroup = operands[0];
        options.wscGroup = operands[1];
        // A folder's name would write hidden files named only by their suffix, a device's into the device.
        if (const auto why = whyNotAFileName(options.wscGroup))
            return ConvUsageError{"a wsc group is its files' name without the suffix: " + *why};
        // Written under a doubled suffix, the files would not be where the name says.
        for (const std::string_view suffix : {".map", ".raw", ".pal", ".spr"})
            if (options.wscGroup.size() > suffix.size() && options.wscGroup.ends_with(suffix))
                return ConvUsageError{"a wsc group is named without its suffix: " +
                                      options.wscGroup.substr(0, options.wscGroup.size() - suffix.size()) +
                                      ", not " + options.wscGroup};
        return options;
    }
};

} // namespace

ConvCommand readConvOptions(std::span<const char* const> arguments)
{
    return readCommandLine<Parser, ConvHelp, ConvVersion, ConvCommand>(arguments);
}

ConvOptions itemConvOptions(const ConvOptions& build, const BuildItem& item, const std::string& group)
{
    std::vector<const char*> arguments{"--tiles", build.background.tiles == TileLayout::planar ? "planar" : "packed"};
    if (build.format != DataFormat::none)
        arguments.insert(arguments.end(), {"--format", build.format == DataFormat::c ? "c" : "asm"});
    if (item.kind == BuildItem::Kind::sheet)
        arguments.insert(arguments.end(), {"--sprite", item.itemHeader ? "item" : "2d"});
    arguments.insert(arguments.end(), {"--", item.source.c_str(), group.c_str()});
    ConvCommand command = readConvOptions(arguments);
    if (const auto* error = std::get_if<ConvUsageError>(&command))
        throw ToolError(error->message);
    const ConvOptions& options = std::get<ConvOptions>(command);
    if (options.build)
        throw ToolError(item.source + " is a folder, not a group of files");
    return options;
}

std::string convHelp(std::string_view invocationName)
{
    const std::string name(invocationName);
    return "Usage: " + name + " [--bits 4|8] [--affine] [--width CELLS] [--blocks] [--tiles packed|planar]\n"
           "       " + std::string(name.size(), ' ') + " [--tile-base N] [--palette-base N] [--palettes N]\n"
           "       " + std::string(name.size(), ' ') + " [--dedupe] [--keep-banks] [--reduce-colours] [--backdrop-transparent]\n"
           "       " + std::string(name.size(), ' ') + " [--palette SOURCE[:NAME]|FILE]\n"
           "       " + std::string(name.size(), ' ') + " [--compressed[=map,tiles,palette]] [--format c|asm]\n"
           "       " + std::string(name.size(), ' ') + " GBA_GROUP WSC_GROUP\n"
           "       " + name + " --sprite WxH|item|2d [--frame-by-frame] [--behind] [options] GBA_SHEET WSC_SHEET\n"
           "       " + name + " [--tiles packed|planar] [--format c|asm] [--together]\n"
           "       " + std::string(name.size(), ' ') + " BUILD_FOLDER|SOURCE... OUTPUT_FOLDER\n"
           "Converts the Game Boy Advance background GBA_GROUP.map, .raw and .pal into new files\n"
           "WSC_GROUP.map, .raw and .pal in the WonderSwan Color layouts, that a program loads as\n"
           "they are. The inputs are left as they are; nothing is written when anything fails:\n"
           "the three files take their places together (under the lock WSC_GROUP.lock) or none does,\n"
           "with WSC_GROUP.h and WSC_GROUP.inc, which describe them to a program and to tileview.\n"
           "GBA_GROUP may be a C or assembler source (FILE.c, FILE.h, FILE.s) holding the arrays\n"
           "NAMETiles, NAMEMap and NAMEPal; FILE:NAME chooses one of several, and FILE:A,B,...\n"
           "converts maps that share one tile set together: WSC_GROUP.raw and .pal for all of\n"
           "them and WSC_GROUP_A.map for each. What its header comment says of the bit depth,\n"
           "the map and compression is the default.\n"
           "Given a folder, or more than one source, every background and sprite sheet their\n"
           "sources and item headers describe is converted into OUTPUT_FOLDER/NAME (made if need be),\n"
           "each as one run would convert it, and a summary says what each takes of its space.\n"
           "\n"
           "  --bits 4|8          the tiles are 4-bit (default) or 8-bit: 64 bytes a tile and one\n"
           "                      palette of up to 256 colours, packed into palettes of 16\n"
           "  --affine            the map is affine: one byte a cell, a tile number (8-bit tiles)\n"
           "  --width CELLS       map cells in a row (default 32; an affine map's is told by its size)\n"
           "  --blocks            the map is stored as 32 x 32-cell screen blocks of 2048 bytes\n"
           "                      (CELLS a multiple of 32); the output keeps the order\n"
           "  --tiles packed|planar  the output tiles packed (default) or planar (display mode 0xC0)\n"
           "  --tile-base N       entries name tiles from N on (0-1023); the tile file holds them\n"
           "  --palette-base N    entries name palettes from N on (0-15); the palette file holds them\n"
           "  --palettes N        use at most N palettes (1-16, default 16 minus the palette base)\n"
           "  --palette SOURCE[:NAME]|FILE  the palette is another source's NAMEPal, or a file\n"
           "                      of colours, in place of the group's own\n"
           "  --sprite WxH|item|2d  a sprite sheet (GBA_SHEET.raw and .pal) of frames of WxH pixels\n"
           "                      (8x8 to 64x64, the GBA's twelve sizes), of the size the item\n"
           "                      header bn_sprite_items_NAME.h beside it says, or tile by tile;\n"
           "                      writes WSC_SHEET.raw, .pal and the frame table .spr, tile base\n"
           "                      0-511, palette base 8-15 (default 8)\n"
           "  --frame-by-frame    with --sprite: each frame's tiles a run of its own\n"
           "  --behind            with --sprite: sprites behind screen 2 (bit 13 clear)\n"
           "  --together          with a folder or list: its sprite sheets in one sprite space,\n"
           "                      each sheet's tiles after the one before, equal palettes shared\n"
           "  --dedupe            write tiles equal after the conversion, or mirrors of each other,\n"
           "                      once (the map names them with flips) and leave out tiles the\n"
           "                      map does not name; the tiles are numbered in the map's order\n"
           "  --keep-banks        8-bit tiles each in one bank of 16 colours keep the banks as\n"
           "                      palettes at their numbers wherever they fit (by default, only\n"
           "                      where packing the colours finds no fewer palettes; with\n"
           "                      --dedupe, 4-bit palette numbers alike)\n"
           "  --reduce-colours    merge the colours of an 8-bit tile of more than 15, and of\n"
           "                      tiles that need more palettes than allowed, changing the\n"
           "                      picture least, and say what changed\n"
           "  --backdrop-transparent  for a bottom layer: opaque pixels of the backdrop's colour\n"
           "                      (colour 0 of palette 0) become colour 0, which shows it (8-bit\n"
           "                      tiles, or 4-bit ones with --dedupe)\n"
           "  --compressed[=map,tiles,palette]  the files named (all three when none is) are\n"
           "                      compressed as the GBA BIOS decompresses them\n"
           "  --format c|asm      also write the files' bytes as C arrays (WSC_GROUP.c) or as GNU\n"
           "                      assembler (WSC_GROUP.s), which the header declares\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Exit status: 0 when the three files were written, 1 when the background cannot be\n"
           "converted or a file cannot be read or written, 2 on a malformed command line, 3 when\n"
           "items of a folder or list were refused (the others are written).\n";
}

} // namespace tileport
