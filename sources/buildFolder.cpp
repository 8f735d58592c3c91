#include "sources/buildFolder.hpp"

#include "sources/arraySource.hpp"
#include "sources/groupFiles.hpp"
#include "sources/spriteItem.hpp"
#include "rewrite/fileDescriptor.hpp"
#include "rewrite/platform.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <optional>

namespace tileport {

namespace {

constexpr std::string_view butanoSuffix = "_bn_gfx";
constexpr std::string_view sheetHeaderPrefix = "bn_sprite_items_";
constexpr std::string_view backgroundHeaderPrefix = "bn_regular_bg_items_";
constexpr std::string_view butanoSources[] = {"_bn_gfx.s", "_bn_gfx.c"};

bool isRegular(const std::string& name)
{
    platform::FileStatus status;
    return platform::statusOfName(name, status).ok() && status.kind == platform::Kind::regular;
}

// The path up to and with its last separator: what a file beside it is named after.
std::string folderPart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string joined(const std::string& folder, const std::string& leaf)
{
    return folder.find_last_of("/\\") == folder.size() - 1 ? folder + leaf : folder + "/" + leaf;
}

std::string itemNameOf(std::string name)
{
    if (name.size() > butanoSuffix.size() && name.ends_with(butanoSuffix))
        name.resize(name.size() - butanoSuffix.size());
    return name;
}

// A file's name without its folder and suffix, for an item its arrays could not be read from.
std::string stemOf(const std::string& path)
{
    std::string leaf = path.substr(folderPart(path).size());
    if (const std::size_t dot = leaf.rfind('.'); dot != std::string::npos && dot > 0)
        leaf.resize(dot);
    return itemNameOf(leaf);
}

// NAME of PREFIXNAME.h, or nothing.
std::optional<std::string> headerItem(const std::string& leaf, std::string_view prefix)
{
    if (leaf.size() <= prefix.size() + 2 || !leaf.starts_with(prefix) || !leaf.ends_with(".h"))
        return std::nullopt;
    return leaf.substr(prefix.size(), leaf.size() - prefix.size() - 2);
}

std::string readText(const std::string& path)
{
    const ReadableFile file(path);
    if (file.size() > largestBuildSourceBytes)
        throw ToolError(path + ": more than the " + std::to_string(largestBuildSourceBytes) +
                        " bytes a source is read to");
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    file.read({reinterpret_cast<unsigned char*>(text.data()), text.size()});
    return text;
}

FileDescriptor openedFolder(const std::string& folder)
{
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openFolder(folder, fd); !opened.ok())
        throw ToolError("cannot read " + folder + ": " + platform::errorText(opened.error));
    return FileDescriptor(fd);
}

std::vector<std::string> namesOfFolder(const SourceFolder& folder)
{
    std::vector<std::string> names;
    if (const platform::Answer listed = platform::namesIn(folder.fd.get(), names); !listed.ok())
        throw ToolError("cannot read " + folder.name + ": " + platform::errorText(listed.error));
    std::sort(names.begin(), names.end());
    return names;
}

class Lister {
public:
    BuildItems listed;

    void folder(const std::string& folder)
    {
        // Kept open: the output folder is told apart from it by this folder, not by its name.
        listed.folders.push_back({folder, openedFolder(folder)});
        std::vector<std::string> files;
        for (const std::string& name : namesOfFolder(listed.folders.back()))
            if (!name.starts_with(".") && isRegular(joined(folder, name)))
                files.push_back(name);
        for (const std::string& name : files)
            if (name.ends_with(".s") || name.ends_with(".c"))
                source(joined(folder, name), {}, false);
        for (const std::string& name : files) {
            const std::string path = joined(folder, name);
            if (const auto sheet = headerItem(name, sheetHeaderPrefix); sheet && !claimedSheetHeader(path))
                sheetBesideHeader(*sheet, path);
            if (const auto background = headerItem(name, backgroundHeaderPrefix))
                if (!claimedBackgroundHeader(folderPart(path), *background))
                    add({BuildItem::Kind::background, *background, path, false,
                         "no background beside it: " + *background + "_bn_gfx.s or .c"});
        }
    }

    void named(const std::string& name)
    {
        if (namesAFolder(name))
            return folder(name);
        const auto source = arraySourceName(name);
        if (!source) {
            // A group of files: a sheet where only its item header and no map is beside it.
            const bool sheet = !isRegular(name + ".map") && isRegular(spriteItemHeaderOf(name));
            add({sheet ? BuildItem::Kind::sheet : BuildItem::Kind::background, name.substr(folderPart(name).size()),
                 name, sheet, {}});
            return;
        }
        const std::string leaf = source->file.substr(folderPart(source->file).size());
        const auto sheet = headerItem(leaf, sheetHeaderPrefix);
        const auto background = headerItem(leaf, backgroundHeaderPrefix);
        if (source->background.empty() && (sheet || background)) {
            const std::string item = folderPart(source->file) + (sheet ? *sheet : *background);
            for (const std::string_view suffix : butanoSources)
                if (isRegular(item + std::string(suffix)))
                    return this->source(item + std::string(suffix), {}, true);
            if (sheet)
                return sheetBesideHeader(*sheet, source->file);
            return add({BuildItem::Kind::background, *background, source->file, false,
                        "no background beside it: " + *background + "_bn_gfx.s or .c"});
        }
        this->source(source->file, source->background, true);
    }

private:
    // The items of a source's arrays (those of chosen alone where one is chosen). A source named
    // on the command line that holds none is refused; a folder's is no item.
    void source(const std::string& path, const std::string& chosen, bool named)
    {
        std::vector<ArraySet> sets;
        try {
            sets = arraySetsOf(readText(path), path);
        } catch (const ToolError& error) {
            return add({BuildItem::Kind::background, stemOf(path), path, false, error.what()});
        } catch (const ArraySourceError& error) {
            return add({BuildItem::Kind::background, stemOf(path), path, false, error.what()});
        }
        if (!chosen.empty()) {
            std::erase_if(sets, [&](const ArraySet& set) { return set.name != chosen; });
            if (sets.empty())
                return add({BuildItem::Kind::background, itemNameOf(chosen), path + ":" + chosen, false,
                            path + ": no array labelled " + chosen + "Tiles"});
        }
        if (sets.empty() && named)
            add({BuildItem::Kind::background, stemOf(path), path, false,
                 path + ": no arrays labelled NAMETiles and NAMEPal"});
        for (const ArraySet& set : sets) {
            BuildItem item{BuildItem::Kind::background, itemNameOf(set.name),
                           sets.size() == 1 && chosen.empty() ? path : path + ":" + set.name, false, {}};
            if (!set.palette) {
                item.refusal = path + ": " + set.name + "Tiles has no " + set.name + "Pal beside it";
            } else if (!set.map) {
                item.kind = BuildItem::Kind::sheet;
                item.itemHeader = isRegular(spriteItemHeaderOf(item.source));
            }
            add(std::move(item));
        }
    }

    // An item header whose sheet is not a source: NAME.raw and NAME.pal beside it.
    void sheetBesideHeader(const std::string& name, const std::string& header)
    {
        const std::string group = folderPart(header) + name;
        if (isRegular(group + ".raw") && isRegular(group + ".pal"))
            return add({BuildItem::Kind::sheet, name, group, true, {}});
        add({BuildItem::Kind::sheet, name, header, true,
             "no sheet beside it: " + name + "_bn_gfx.s or .c, or " + name + ".raw and " + name + ".pal"});
    }

    bool claimedSheetHeader(const std::string& header) const
    {
        return std::any_of(listed.items.begin(), listed.items.end(),
                           [&](const BuildItem& item) { return spriteItemHeaderOf(item.source) == header; });
    }

    bool claimedBackgroundHeader(const std::string& folder, const std::string& name) const
    {
        return std::any_of(listed.items.begin(), listed.items.end(), [&](const BuildItem& item) {
            const auto source = arraySourceName(item.source);
            const auto isItems = [&](std::string_view suffix) {
                return source->file == folder + name + std::string(suffix);
            };
            return source && std::any_of(std::begin(butanoSources), std::end(butanoSources), isItems);
        });
    }

    // Two groups of one name would write one another's files; an item named twice is one.
    void add(BuildItem item)
    {
        if (std::any_of(listed.items.begin(), listed.items.end(),
                        [&](const BuildItem& earlier) { return earlier.source == item.source; }))
            return;
        if (item.refusal.empty())
            for (const BuildItem& earlier : listed.items)
                if (earlier.refusal.empty() && earlier.name == item.name) {
                    item.refusal = "its group's name is that of " + earlier.source + "'s";
                    break;
                }
        listed.items.push_back(std::move(item));
    }
};

} // namespace

bool namesAFolder(const std::string& name)
{
    platform::FileStatus status;
    return platform::statusOfName(name, status).ok() && status.kind == platform::Kind::folder;
}

BuildItems buildItemsOf(std::span<const std::string> sources)
{
    Lister lister;
    for (const std::string& source : sources)
        lister.named(source);
    return std::move(lister.listed);
}

} // namespace tileport
