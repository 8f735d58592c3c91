#include "outputs/buildBatch.hpp"

#include "outputs/distinctOutput.hpp"
#include "outputs/outputFile.hpp"
#include "sources/arraySource.hpp"
#include "sources/groupNames.hpp"
#include "sources/spriteItem.hpp"
#include "convert/conversionSteps.hpp"
#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"
#include "rewrite/fileDescriptor.hpp"
#include "rewrite/folders.hpp"
#include "rewrite/oneFile.hpp"
#include "rewrite/openedFile.hpp"
#include "rewrite/paths.hpp"
#include "rewrite/platform.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tileport {

namespace {

// Deeper than any folder tree: the walk up from the output stops there at the latest.
constexpr std::size_t mostLevels = 4096;

bool isSeparator(char c)
{
    return std::strchr(platform::pathSeparators, c) != nullptr;
}

std::string withoutLastSeparators(std::string path)
{
    while (path.size() > 1 && isSeparator(path.back()))
        path.pop_back();
    return path;
}

std::string joined(const std::string& folder, const std::string& leaf)
{
    return isSeparator(folder.back()) ? folder + leaf : folder + "/" + leaf;
}

[[noreturn]] void refuseWithin(const std::string& output, const std::string& folder, bool itself)
{
    throw ToolError("cannot write into " + output + ": it is " + (itself ? "" : "inside ") + folder +
                    ", whose items are read");
}

// Before anything is made: the output folder, or where it is to be made, and each folder above
// it by "..", compared with each source folder as namesOneFile compares names (which also tells a
// folder spelled otherwise where the file system numbers each spelling apart). It only refuses:
// names may lead elsewhere by the time the folder is opened, and what lets a run write is
// refuseOpenedWithin, which asks the open folders.
void refuseOutputWithin(const std::string& output, const std::vector<SourceFolder>& folders)
{
    platform::FileStatus status;
    const bool exists = platform::statusOfName(output, status).ok();
    std::string at = exists ? output : folderOf(output);
    for (std::size_t level = 0; level < mostLevels; ++level) {
        for (const SourceFolder& folder : folders)
            if (namesOneFile(at, folder.name))
                refuseWithin(output, folder.name, exists && level == 0);
        const std::string up = joined(at, "..");
        platform::FileStatus here;
        platform::FileStatus above;
        if (!platform::statusOfName(at, here).ok() || !platform::statusOfName(up, above).ok() || sameFile(here, above))
            return;
        at = up;
    }
}

// The output folder as opened, and each source folder as it was listed: told by the system from
// the open folders alone, whatever their names lead to now.
void refuseOpenedWithin(const Folder& opened, const std::vector<SourceFolder>& folders)
{
    for (const SourceFolder& folder : folders) {
        platform::Nesting nesting = platform::Nesting::apart;
        if (const platform::Answer told = platform::nestingOf(opened.fd.get(), folder.fd.get(), nesting); !told.ok())
            throw ToolError("cannot write into " + opened.path + ": cannot tell whether it is inside " + folder.name +
                            ": " + platform::errorText(told.error));
        if (nesting != platform::Nesting::apart)
            refuseWithin(opened.path, folder.name, nesting == platform::Nesting::same);
    }
}

void makeOutputFolder(const std::string& output)
{
    platform::FileStatus status;
    if (platform::statusOfName(output, status).ok()) {
        if (status.kind != platform::Kind::folder)
            throw ToolError("cannot write into " + output + ": " + platform::errorText(ENOTDIR));
        return;
    }
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openFolder(folderOf(output), fd); !opened.ok())
        throw ToolError("cannot make the folder " + output + ": " + platform::errorText(opened.error));
    const FileDescriptor parent(fd);
    if (const platform::Answer made = platform::makeFolder(parent.get(), leafOf(output));
        !made.ok() && made.step != platform::Step::exists)
        throw ToolError("cannot make the folder " + output + ": " + platform::errorText(made.error));
}

// The output folder, made where need be, opened once: every group is written in the folder
// opened, which is checked again once open, from the open folder, since another program may have
// made the name meanwhile (a link to a source folder, say) or swapped it since the first check,
// or swap it between the open and any later look by name.
std::shared_ptr<const Folder> openOutputFolder(const std::string& output, const std::vector<SourceFolder>& sources)
{
    makeOutputFolder(output);
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openFolder(output, fd); !opened.ok())
        throw ToolError("cannot write into " + output + ": " + platform::errorText(opened.error));
    auto folder = std::make_shared<const Folder>(Folder{FileDescriptor(fd), output});
    refuseOpenedWithin(*folder, sources);
    platform::FileStatus held;
    platform::FileStatus named;
    if (!platform::statusOf(folder->fd.get(), held).ok() || !platform::statusOfName(output, named).ok() ||
        !sameFile(held, named))
        throw ToolError("cannot write into " + output + ": another program replaced it meanwhile");
    return folder;
}

struct Space {
    const char* kind;
    std::size_t tiles;
    std::size_t palettes;
};

struct Totals {
    std::size_t items = 0;
    std::size_t tiles = 0;
    std::size_t palettes = 0;
};

std::string againstSpace(std::size_t tiles, std::size_t palettes, const Space& space, const char* fits,
                         const char* doesNot)
{
    const bool fit = tiles <= space.tiles && palettes <= space.palettes;
    return plural(tiles, "tile") + " and " + plural(palettes, "palette") + ": " + (fit ? fits : doesNot) + " in " +
           std::to_string(space.tiles) + " tiles and " + std::to_string(space.palettes) + " palettes";
}

// Where a sheet placed with the others went: its tiles from their tile, its palettes by number.
std::string placementText(const SheetPlacement& placement)
{
    std::string text = placement.tileCount == 0 ? "no tiles"
                                                : plural(placement.tileCount, "tile") + " from tile " +
                                                      std::to_string(placement.tileBase);
    const std::size_t count = placement.paletteNumbers.size();
    text += count == 1 ? ", palette " : ", palettes ";
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + std::to_string(placement.paletteNumbers[i]) +
                (placement.newPalette[i] ? " (new)" : "");
    return text;
}

// The size of the group's file of that suffix, in units.
std::size_t bytesIn(const std::vector<ItemFile>& files, const std::string& name)
{
    const auto file = std::find_if(files.begin(), files.end(), [&](const ItemFile& each) { return each.name == name; });
    return file == files.end() ? 0 : file->bytes.size();
}

// Every file some item is read from: a later item's source is no earlier item's output.
std::vector<std::string> inputsOf(const std::vector<BuildItem>& items)
{
    std::vector<std::string> inputs;
    for (const BuildItem& item : items) {
        for (std::string& name : groupFileNames(item.source))
            inputs.push_back(std::move(name));
        if (item.itemHeader)
            inputs.push_back(spriteItemHeaderOf(item.source));
    }
    return inputs;
}

} // namespace

BuildSummary convertBuild(std::span<const std::string> sources, const std::string& outputFolder,
                          const ItemConversion& convert, bool together)
{
    const BuildItems listed = buildItemsOf(sources);
    if (listed.items.empty()) {
        std::string named;
        for (const std::string& source : sources)
            named += (named.empty() ? "" : ", ") + source;
        throw ToolError(named + ": no background or sprite sheet: no C or assembler source of arrays NAMETiles, "
                                "and no sprite item header bn_sprite_items_NAME.h");
    }
    const std::string output = withoutLastSeparators(outputFolder);
    refuseOutputWithin(output, listed.folders);
    const auto mayBeConverted = [](const BuildItem& item) { return item.refusal.empty(); };
    std::shared_ptr<const Folder> held;
    if (std::any_of(listed.items.begin(), listed.items.end(), mayBeConverted))
        held = openOutputFolder(output, listed.folders);
    const Space spaces[] = {{"backgrounds", backgroundTileSpace, backgroundPaletteSpace},
                            {"sprite sheets", spriteTileSpace, spritePaletteSpace}};
    Totals totals[2];
    const std::vector<std::string> inputs = inputsOf(listed.items);
    BuildSummary summary;
    std::vector<std::string> written;
    std::optional<SpriteSpace> space;
    if (together)
        space = SpriteSpace{};
    for (const BuildItem& item : listed.items) {
        const std::string group = joined(output, item.name);
        std::string refusal = item.refusal;
        std::vector<ItemFile> files;
        std::optional<SheetPlacement> placement;
        if (refusal.empty()) {
            try {
                ConvertedItem converted = convert(item, group, space);
                files = std::move(converted.files);
                placement = std::move(converted.placement);
                // Another item's group, under another spelling of its name, would be written over.
                std::vector<std::string> names = written;
                for (const ItemFile& file : files)
                    names.push_back(file.name);
                for (std::size_t i = written.size(); i < names.size(); ++i) {
                    refuseOutputAmongFiles(names[i], inputs, "which an item is read from");
                    refuseOutputAmongEarlier(names, i);
                }
                std::vector<OutputFile> outputs;
                for (const ItemFile& file : files)
                    outputs.push_back({file.name, file.bytes});
                FolderCache folders(held);
                writeOutputGroup(outputs, group + ".lock", ".tileconv-", folders);
                written = std::move(names);
            } catch (const ToolError& error) {
                refusal = error.what();
            }
        }
        if (!refusal.empty()) {
            // A reason that names the source already is not told where from again.
            const auto arrays = arraySourceName(item.source);
            const std::string file = arrays ? arrays->file : item.source;
            summary.text += "refused " + item.name + (refusal.starts_with(file) ? "" : " from " + item.source) + ": " +
                            refusal + "\n";
            ++summary.refused;
            continue;
        }
        const bool sheet = item.kind == BuildItem::Kind::sheet;
        const std::size_t tiles = bytesIn(files, group + ".raw") / tileBytes;
        const std::size_t palettes = static_cast<std::size_t>(palettesBegun(bytesIn(files, group + ".pal")));
        Totals& total = totals[sheet ? 1 : 0];
        ++total.items;
        summary.text += group + ": " + (sheet ? "sprite sheet" : "background") + " from " + item.source + ", " +
                        (placement ? placementText(*placement)
                                   : againstSpace(tiles, palettes, spaces[sheet ? 1 : 0], "fits", "does not fit")) +
                        "\n";
        ++summary.converted;
        // Sheets placed together share their palettes: the space counts each once.
        if (placement) {
            space = placement->after;
            total.tiles = space->nextTile;
            total.palettes = space->palettes.size();
            continue;
        }
        total.tiles += tiles;
        total.palettes += palettes;
    }
    for (std::size_t kind = 0; kind < 2; ++kind)
        if (totals[kind].items > 0)
            summary.text += std::string(spaces[kind].kind) + ": " + std::to_string(totals[kind].items) + ", " +
                            againstSpace(totals[kind].tiles, totals[kind].palettes, spaces[kind], "fit together",
                                         "do not fit together") +
                            "\n";
    summary.text += plural(summary.converted, "item") + " converted into " + output;
    if (summary.refused > 0)
        summary.text += ", " + std::to_string(summary.refused) + " refused: nothing of " +
                        (summary.refused == 1 ? "it" : "them") + " written";
    summary.text += "\n";
    return summary;
}

} // namespace tileport
