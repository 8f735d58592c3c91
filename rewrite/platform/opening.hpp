#pragma once

// Opening files and folders, and what the system says of them and their names.

#include "rewrite/answer.hpp"
#include "rewrite/platform/fileStatus.hpp"
#include "rewrite/platform/handle.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tileport::platform {

// Opens the named file to be converted: read-write where allowed, else read-only, and then
// writing answers why writing was refused (done when it was not). Links are followed as the
// system does for any program; a FIFO cannot hang the run (opened without waiting for a writer;
// it then fails to be measured, as it cannot seek).
[[nodiscard]] Answer openToConvert(const std::string& name, Native& file, Answer& writing);
// Opens the named file to be written whole, without emptying it (a FIFO waits for its reader);
// missing where there is none. So too the opens and statuses by name below.
[[nodiscard]] Answer openToWrite(const std::string& name, Native& file);
// Opens the named file to be read only, without waiting on a FIFO.
[[nodiscard]] Answer openToRead(const std::string& name, Native& file);
// Opens a folder to make, rename and remove files in.
[[nodiscard]] Answer openFolder(const std::string& path, Native& folder);

// What the system says of the open file now.
[[nodiscard]] Answer statusOf(Native file, FileStatus& status);
// Opens name in folder to be read, not following a link, not waiting on a FIFO.
[[nodiscard]] Answer openIn(Native folder, const std::string& name, Native& file);
// The same open regular file again, for reading and writing (nextWay where it cannot be had):
// through the open file where the system allows, else by its name, kept only if that finds the
// very same file.
[[nodiscard]] Answer reopenReadWrite(Native file, const std::string& name, Native& reopened);
// The status of the named file, following links, without opening it for reading or writing.
[[nodiscard]] Answer statusOfName(const std::string& name, FileStatus& status);
// The status of name in folder, not following a link.
[[nodiscard]] Answer statusIn(Native folder, const std::string& name, FileStatus& status);
// The size of a file that is not regular, by seeking to its end and back.
[[nodiscard]] Answer sizeBySeeking(Native file, std::int64_t& size);
// Where the system says the open file is now (an absolute path); nextWay where it cannot say.
[[nodiscard]] Answer currentPath(Native file, std::string& path);
// Where the open folder lies against the open folder outer: outer itself, inside it at any
// depth, or apart. Told from the two open folders alone, never by a name: a name may lead
// elsewhere by now. POSIX: up from folder by its "..", a folder at a time, to the root (where
// ".." is the folder itself), each compared with outer by device and number. Windows, which opens
// no folder above a handle: whether outer's path begins folder's, each as the system says its
// handle is now.
enum class Nesting : unsigned char { apart, same, inside };
[[nodiscard]] Answer nestingOf(Native folder, Native outer, Nesting& nesting);
// The names in folder, as the folder spells them.
[[nodiscard]] Answer namesIn(Native folder, std::vector<std::string>& names);
// Whether the two names (UTF-8) differ at most in the case of their letters, any alphabet's.
[[nodiscard]] bool sameIgnoringCase(const std::string& a, const std::string& b);
// Whether resolving the name passes through a link to an open file of the process (Linux's
// /proc/self/fd, reached from /dev/stdout): such a name is written through whatever it is. A
// name that cannot be resolved fails; the open that follows says why.
[[nodiscard]] Answer reachedThroughDescriptor(const std::string& name, bool& through);

} // namespace tileport::platform
