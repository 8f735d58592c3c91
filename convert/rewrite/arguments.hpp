#pragma once

#include <span>
#include <string>
#include <vector>

namespace tileport {

// The command line's arguments in UTF-8, whatever the system's code page: argv itself on POSIX
// systems; on Windows read again from the wide command line, where argv holds names in the
// ANSI code page and loses what it cannot spell.
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char* argv[]);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    [[nodiscard]] std::span<const char* const> all() const noexcept { return pointers_; }

private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

} // namespace tileport
