#pragma once

#include <string>

namespace tileport {

// The folder a path names its file in, where a new file beside it can be made, and the file's
// name within it.
[[nodiscard]] std::string folderOf(const std::string& path);
[[nodiscard]] std::string leafOf(const std::string& path);

} // namespace tileport
