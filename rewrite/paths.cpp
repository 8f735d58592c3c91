#include "rewrite/paths.hpp"

#include "rewrite/platform.hpp"

namespace tileport {

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of(platform::pathSeparators);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string& path)
{
    const auto slash = path.find_last_of(platform::pathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace tileport
