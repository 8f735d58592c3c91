#include "rewrite/openedFile.hpp"

#include "rewrite/paths.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;

bool holdsFile(const Folder* folder, const std::string& name, const platform::FileStatus& status)
{
    platform::FileStatus there;
    return folder != nullptr && platform::statusIn(folder->fd.get(), name, there).ok() && sameFile(there, status);
}

// The name with the case of every letter turned over: where it too is the file, the folder
// ignores case, and the name given may not be the one the folder keeps.
std::string otherCase(const std::string& name)
{
    std::string turned = name;
    for (char& c : turned) {
        const auto letter = static_cast<unsigned char>(c);
        c = static_cast<char>(std::isupper(letter) ? std::tolower(letter) : std::toupper(letter));
    }
    return turned;
}

// Whether the name has characters beyond ASCII, which may be letters of another alphabet.
bool beyondAscii(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether the folder finds the name under a spelling its listing lacks (one letter's case turned
// over): then it ignores case, though it holds names that differ only in case (Wine on a folder
// of Linux's), and a name of those may lead to either file.
bool findsUnlisted(const Folder& folder, const std::string& name, const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto letter = static_cast<unsigned char>(name[i]);
        if (letter >= 0x80 || std::isalpha(letter) == 0)
            continue;
        std::string spelling = name;
        spelling[i] = static_cast<char>(std::isupper(letter) ? std::tolower(letter) : std::toupper(letter));
        if (std::find(names.begin(), names.end(), spelling) != names.end())
            continue;
        platform::FileStatus there;
        return platform::statusIn(folder.fd.get(), spelling, there).ok();
    }
    return false;
}

// The name under which the folder keeps the file, as the folder spells it: a swap or rename onto
// the name given would respell it. Where the name with its letters' case turned over is found
// too, the folder may ignore case; its listing then says how the name is spelled: as given when
// it holds that exact name, else as the one name that differs only in case. A name with no ASCII
// letter to turn but other characters (Ä, Ж1) is looked for in the listing at once. File systems
// through FUSE may number the same file differently under two spellings, so names, not numbers,
// decide. A folder that tells case apart costs one look more, for its first file. twin says
// whether the folder ignores case yet lists two names the same as the name given but for case.
std::string spelledAsKept(const Folder& folder, const std::string& name, const platform::FileStatus& status, bool& twin)
{
    twin = false;
    if (folder.tellsCaseApart)
        return name;
    const std::string turned = otherCase(name);
    platform::FileStatus there;
    if (turned == name && !beyondAscii(name))
        return name;
    if (turned != name) {
        if (const platform::Answer found = platform::statusIn(folder.fd.get(), turned, there); !found.ok()) {
            // Unless the file itself went meanwhile, which says nothing of the folder.
            folder.tellsCaseApart = found.step == platform::Step::missing &&
                                    platform::statusIn(folder.fd.get(), name, there).ok();
            return name;
        }
    }
    std::vector<std::string> names;
    if (!platform::namesIn(folder.fd.get(), names).ok())
        return name;
    const auto sameLetters = [&name](const std::string& candidate) {
        return platform::sameIgnoringCase(candidate, name);
    };
    const auto found = std::find_if(names.begin(), names.end(), sameLetters);
    if (found == names.end())
        return name;
    if (std::find_if(std::next(found), names.end(), sameLetters) != names.end()) {
        twin = findsUnlisted(folder, name, names);
        return name;
    }
    if (std::find(names.begin(), names.end(), name) != names.end())
        return name;
    // Only while the name given still finds the file though the listing lacks it, which a folder
    // that tells case apart never shows: there, the file renamed away meanwhile would otherwise
    // send the new content over another file of the other spelling.
    return holdsFile(&folder, name, status) ? *found : name;
}

bool takeFolder(OpenedFile& file, const std::string& path, FolderCache& folders)
{
    std::string name = leafOf(path);
    if (name.empty())
        return false;
    const std::string folderPath = folderOf(path);
    const bool kept = folders.holds(folderPath);
    RewriteResult why;
    std::shared_ptr<const Folder> folder = folders.open(folderPath, false, why);
    if (!holdsFile(folder.get(), name, file.status)) {
        // The folder kept from the last file may have been renamed since, another put in its place.
        if (!kept)
            return false;
        folder = folders.open(folderPath, true, why);
        if (!holdsFile(folder.get(), name, file.status))
            return false;
    }
    file.name = spelledAsKept(*folder, name, file.status, file.nameHasTwin);
    file.givenName = std::move(name);
    file.folder = std::move(folder);
    return true;
}

} // namespace

bool sameFile(const platform::FileStatus& a, const platform::FileStatus& b)
{
    return a.device == b.device && a.index == b.index;
}

void findFolder(OpenedFile& file, const std::string& given, FolderCache& folders)
{
    if (takeFolder(file, given, folders))
        return;
    if (std::string path; platform::currentPath(file.fd.get(), path).ok())
        (void)takeFolder(file, path, folders);
}

RewriteResult openToConvert(const std::string& name, FolderCache& folders, OpenedFile& file)
{
    platform::Native fd = platform::noHandle;
    if (const platform::Answer opened = platform::openToConvert(name, fd, file.writing); !opened.ok())
        return failure(Outcome::cannotOpen, opened.error);
    file.fd = FileDescriptor(fd);
    if (const platform::Answer found = platform::statusOf(fd, file.status); !found.ok())
        return failure(Outcome::cannotOpen, found.error);
    if (file.status.kind == platform::Kind::folder)
        return failure(Outcome::cannotOpen, EISDIR);
    if (file.status.kind == platform::Kind::regular)
        findFolder(file, name, folders);
    return rewriteDone;
}

} // namespace tileport
