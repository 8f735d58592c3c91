#pragma once

#include <cstdio>
#include <string>

namespace tileport {

// Writes the text as it is, whatever bytes it holds.
void say(std::FILE* stream, const std::string& text);

// The status, or 1 with "PROGRAM: cannot write standard output: reason" when standard output did
// not take what was said on it.
[[nodiscard]] int flushed(const std::string& program, int status);

} // namespace tileport
