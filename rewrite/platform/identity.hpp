#pragma once

// What makes a file itself beyond its bytes, given to a new file or kept through a write.

#include "rewrite/answer.hpp"
#include "rewrite/platform/fileStatus.hpp"
#include "rewrite/platform/handle.hpp"

#include <cstdint>
#include <vector>

namespace tileport::platform {

// Gives the new file copy everything that makes original itself beyond its bytes (owner, mode,
// access control list, extended attributes, inode flags and project): failed when any of it
// cannot be given, and the rewrite then writes over the file in place instead, which keeps it all.
[[nodiscard]] Answer giveIdentity(Native original, const FileStatus& status, Native copy);

// What writing over a file's bytes takes from it (set-ID bits, for a caller without the
// privilege to keep them; a file capability, always), to be given back after.
struct TakenByWriting {
    std::uint32_t mode = 0;
    bool modeCleared = false;
    std::vector<unsigned char> capability; // empty: the file has none
};
// failed when the caller could not give it back afterwards; a capability is set again at once,
// unchanged, to prove that it can be.
[[nodiscard]] Answer saveTaken(Native file, const FileStatus& status, TakenByWriting& taken);
[[nodiscard]] Answer giveBackTaken(Native file, const TakenByWriting& taken);
// Takes it away again, as a write by another program would have.
void withdrawTaken(Native file, const TakenByWriting& taken);

} // namespace tileport::platform
