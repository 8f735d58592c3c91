#pragma once

// What a program does first, the same for the three tools on every platform: its standard
// descriptors kept from files it opens, its standard streams made safe to write to, and its
// arguments in UTF-8.

#include <span>
#include <string>
#include <vector>

namespace tileport {

// First of all (startProgram): on POSIX systems, a standard descriptor the process was started
// without is opened on /dev/null the other way round (standard input for writing, output and
// error for reading), so that no file opened later takes its number and its messages, while
// using it fails as on a closed descriptor (Windows keeps standard handles apart already).
void reserveStandardDescriptors();

// Next (startProgram): on Windows, standard output and error that are not a console take line
// ends as they are, as on Linux (a console gets the CR LF Windows programs write there, and UTF-8).
void setUpTextOutput();

// Hands what standard output holds to the system: 0, or the errno value of why it could not.
[[nodiscard]] int flushStandardOutput();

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

// What each of the three programs does first in main, the same for all: the standard descriptors
// reserved, the text output set up, the signals set up (rewrite/signals.hpp), then the arguments.
[[nodiscard]] Utf8Arguments startProgram(int argc, char* argv[]);

} // namespace tileport
