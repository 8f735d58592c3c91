#pragma once

// Names as the tools keep them (UTF-8) and as Windows takes them (UTF-16).

#include "rewrite/platform.hpp"

#include <string>

namespace tileport::platform::windows {

[[nodiscard]] std::wstring wideOf(const std::string& text);
[[nodiscard]] std::string utf8Of(const std::wstring& text);

// The name as CreateFileW and the other calls take it: in UTF-16, and past MAX_PATH the full
// path with the \\?\ prefix that lifts the limit.
[[nodiscard]] std::wstring pathOf(const std::string& name);

// The absolute path of the open file or folder, with the \\?\ prefix; empty with errno set when
// the system cannot say.
[[nodiscard]] std::wstring finalPathOf(Native handle);

// name within the open folder, as an absolute path.
[[nodiscard]] std::wstring pathIn(Native folder, const std::string& name);

} // namespace tileport::platform::windows
