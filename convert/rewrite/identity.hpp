#pragma once

#include "convert/rewrite/result.hpp"

#include <sys/stat.h>
#include <vector>

namespace tileport {

// What makes a file itself beyond its bytes, its identity: owner and group; every mode bit;
// the access control list; the extended attributes, copied as the standard tools copy them
// (libattr's list in /etc/xattr.conf leaves out what is computed for one file's content, such
// as security.evm); and the inode flags that lsattr shows and a file's owner or root may set.

// The process's own user and group, which do not change while it runs.
[[nodiscard]] uid_t ownUser();
[[nodiscard]] gid_t ownGroup();

// Gives the new file copy the identity of original, whose status is given: the owner first,
// since a change of owner clears set-ID bits and file capabilities, the mode after the access
// control list, which sets only the permission bits. notWritable when any of it cannot be
// given (the caller then keeps the old file and writes over its bytes instead).
[[nodiscard]] RewriteResult giveIdentity(int original, const struct stat& status, int copy);

// What writing over a file's bytes takes from it (set-ID bits, for a caller without the
// privilege to keep them; file capabilities, always), and giving it back.
class KeptThroughWriting {
public:
    // notWritable when the caller could not give it back afterwards. A capability is set again
    // at once, unchanged, to prove that it can be (which moves the file's change time).
    [[nodiscard]] RewriteResult save(int fd, const struct stat& status);
    // Whether writing takes anything that must then be given back.
    [[nodiscard]] bool anything() const noexcept { return modeCleared_ || !capability_.empty(); }
    [[nodiscard]] RewriteResult restore(int fd) const;
    // Takes it away again, as a write by another program would have: given back over bytes that
    // are not only the caller's, it would crown someone else's write.
    void withdraw(int fd) const;

private:
    mode_t mode_ = 0;
    bool modeCleared_ = false;
    std::vector<unsigned char> capability_; // empty: the file has none
};

} // namespace tileport
