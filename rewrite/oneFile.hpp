#pragma once

#include <string>

namespace tileport {

// Whether the two names, both found, lead to one file: the same device and file number, or, as
// their folder ignores case or not, one entry of one folder. The names decide where the numbers
// cannot: exFAT through FUSE numbers each spelling of a file as a file of its own. Two spellings
// are one entry where they are the same ignoring case by the system's comparison (Unicode's
// simple case mapping on POSIX systems, the file system's upper-case table on Windows), both find
// a file, and the folder does not list both: a folder that lists both tells them apart. Names
// the system takes as one by any other rule (Unicode normalization) are told by the numbers
// alone. Where a name is a link, the path the system says the open file is at is compared too.
[[nodiscard]] bool namesOneFile(const std::string& a, const std::string& b);

} // namespace tileport
