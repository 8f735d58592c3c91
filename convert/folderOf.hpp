#pragma once

#include <string>

// The folder a path names its file in, where a new file beside it can be made.
inline std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
