#include "rewrite/oneFile.hpp"

#include "rewrite/fileDescriptor.hpp"
#include "rewrite/openedFile.hpp"
#include "rewrite/paths.hpp"

#include <algorithm>
#include <vector>

namespace tileport {

namespace {

// A path's last part names an entry of the folder before it, but "." and ".." (and nothing)
// name the folders themselves.
bool namesAnEntry(const std::string& leaf)
{
    return !leaf.empty() && leaf != "." && leaf != "..";
}

// Whether the two spellings, both found in the folder at path, are one entry of it. When the
// folder cannot be read, they are taken as one: an output refused is better than an input lost.
bool oneEntryIn(const std::string& path, const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    if (!platform::sameIgnoringCase(a, b))
        return false;
    platform::Native fd = platform::noHandle;
    if (!platform::openFolder(path, fd).ok())
        return true;
    const FileDescriptor folder(fd);
    platform::FileStatus status;
    if (!platform::statusIn(folder.get(), a, status).ok() || !platform::statusIn(folder.get(), b, status).ok())
        return false;
    std::vector<std::string> names;
    if (!platform::namesIn(folder.get(), names).ok())
        return true;
    const auto lists = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    return !(lists(a) && lists(b));
}

bool oneByNames(const std::string& a, const std::string& b);

// A folder's path, like a file's, may be spelled two ways on a folder that ignores case.
bool oneFolder(const std::string& a, const std::string& b)
{
    platform::FileStatus atA;
    platform::FileStatus atB;
    if (!platform::statusOfName(a, atA).ok() || !platform::statusOfName(b, atB).ok())
        return false;
    return sameFile(atA, atB) || oneByNames(a, b);
}

bool oneByNames(const std::string& a, const std::string& b)
{
    const std::string leafA = leafOf(a);
    const std::string leafB = leafOf(b);
    if (!namesAnEntry(leafA) || !namesAnEntry(leafB))
        return false;
    const std::string folderA = folderOf(a);
    return oneFolder(folderA, folderOf(b)) && oneEntryIn(folderA, leafA, leafB);
}

// Where the system says the named file is (a link followed), or the name where it cannot say.
std::string whereFound(const std::string& name)
{
    platform::Native fd = platform::noHandle;
    if (!platform::openToRead(name, fd).ok())
        return name;
    const FileDescriptor file(fd);
    std::string path;
    return platform::currentPath(file.get(), path).ok() ? path : name;
}

} // namespace

bool namesOneFile(const std::string& a, const std::string& b)
{
    platform::FileStatus atA;
    platform::FileStatus atB;
    if (!platform::statusOfName(a, atA).ok() || !platform::statusOfName(b, atB).ok())
        return false;
    if (sameFile(atA, atB) || oneByNames(a, b))
        return true;
    const std::string foundA = whereFound(a);
    const std::string foundB = whereFound(b);
    return (foundA != a || foundB != b) && oneByNames(foundA, foundB);
}

} // namespace tileport
