#pragma once

#include <sys/stat.h>
#include <vector>

namespace tileport {

// Gives the new file what makes the old one itself beyond its bytes: owner and group, extended
// attributes, the access control list with every mode bit, and the inode flags a user may set.
// Called after the content is written, each part after what would clear it. False when any of
// it cannot be given (the caller then keeps the old file and writes over its bytes instead).
[[nodiscard]] bool giveIdentity(int original, const struct stat& status, int copy);

// Whether the folder takes no renames (append-only or immutable): a new file made there could
// never take the old one's place, nor be removed again.
[[nodiscard]] bool refusesRenames(int folder);

// What writing over a file's bytes in place would take from it, and how to give it back.
class KeptThroughWriting {
public:
    // False when the caller could not give it back afterwards (set-ID bits it may not set, file
    // capabilities without privilege): the file must not be written.
    [[nodiscard]] bool save(int fd, const struct stat& status);
    [[nodiscard]] bool restore(int fd) const;

private:
    mode_t mode_ = 0;
    std::vector<unsigned char> capability_; // empty: the file has none
};

} // namespace tileport
