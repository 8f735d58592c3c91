#include "sources/groupNames.hpp"

#include "sources/arraySource.hpp"

namespace tileport {

std::optional<std::array<std::string, 3>> namedFiles(const std::string& group)
{
    const std::size_t first = group.find(',');
    const std::size_t second = group.find(',', first + 1);
    if (first == std::string::npos || second == std::string::npos || group.find(',', second + 1) != std::string::npos ||
        first == 0 || second == first + 1 || second + 1 == group.size())
        return std::nullopt;
    return std::array<std::string, 3>{group.substr(0, first), group.substr(first + 1, second - first - 1),
                                      group.substr(second + 1)};
}

std::vector<std::string> groupFileNames(const std::string& group)
{
    if (const auto source = arraySourceName(group))
        return {source->file};
    if (const auto files = namedFiles(group))
        return {files->begin(), files->end()};
    // A sprite sheet's frame table among them, and the description read to tell a copy.
    return {group + ".map", group + ".raw", group + ".pal", group + ".spr", group + ".h"};
}

std::string paletteFileName(const std::string& paletteFrom)
{
    const auto source = arraySourceName(paletteFrom);
    return source ? source->file : paletteFrom;
}

} // namespace tileport
