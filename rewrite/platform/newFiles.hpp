#pragma once

// New files in a folder, and names given and taken.

#include "rewrite/answer.hpp"
#include "rewrite/platform/handle.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace tileport::platform {

// A new file with no name (nextWay where there are none, or where it could never get one;
// closedHere where the folder takes no new file at all).
[[nodiscard]] Answer createUnnamed(Native folder, std::uint32_t mode, Native& file);
// A new file under name, which must be free (exists otherwise).
[[nodiscard]] Answer createNamed(Native folder, const std::string& name, std::uint32_t mode, Native& file);
// A new folder under name, which must be free (exists otherwise), open to everyone the umask allows.
[[nodiscard]] Answer makeFolder(Native folder, const std::string& name);
// Gives an unnamed file the name, which must be free (exists otherwise).
[[nodiscard]] Answer nameUnnamed(Native file, Native folder, const std::string& name);
// Swaps what the two names hold, in one step (changed where either name is gone).
[[nodiscard]] Answer exchange(Native folder, const std::string& from, const std::string& to);
// Renames from over to, whatever to holds. vacated where to's file is gone and from is still
// under its own name.
[[nodiscard]] Answer renameOver(Native folder, const std::string& from, const std::string& to);
// Renames from to to, which must be free.
[[nodiscard]] Answer renameToFree(Native folder, const std::string& from, const std::string& to);
// A second name for the file of from.
[[nodiscard]] Answer linkAs(Native folder, const std::string& from, const std::string& to);
// Removes the name, not what a link there points to (ENOENT where it is gone already).
[[nodiscard]] Answer remove(Native folder, const std::string& name);
// Whether the folder takes no renames nor removals (append-only or immutable).
[[nodiscard]] Answer refusesRenames(Native folder, bool& refuses);
// Unpredictable bytes, for the names of new files.
[[nodiscard]] Answer randomBytes(std::span<unsigned char> bytes);

} // namespace tileport::platform
