#pragma once

#include <cerrno>

namespace tileport {

// What became of a rewrite, or of one step of it. Every function of the module returns it, up
// to the converters, which turn it into their message; nothing else carries a failure, and no
// step reads an errno left by another.
struct RewriteResult {
    enum class Outcome : unsigned char {
        done,
        cannotOpen,     // no such file, not allowed to read it, a folder
        cannotAllocate, // no memory for the file, or its size cannot be measured
        notWritable,    // the file may be read but not written, or not without losing what it is
        readFailed,     // reading failed part-way
        changed,        // someone else changed the file since it was opened; left as they left it
        writeFailed,    // a write, close or rename failed; the file keeps its old content
    };

    Outcome outcome = Outcome::done;
    int error = 0; // the system's reason (an errno value) where there is one, else 0

    [[nodiscard]] bool ok() const noexcept { return outcome == Outcome::done; }
};

inline constexpr RewriteResult rewriteDone{};

[[nodiscard]] inline RewriteResult failure(RewriteResult::Outcome outcome, int error = 0) noexcept
{
    return {outcome, error};
}

// The failure of the system call just made, with its reason.
[[nodiscard]] inline RewriteResult systemFailure(RewriteResult::Outcome outcome) noexcept
{
    return {outcome, errno};
}

// The answers by which a kernel, a file system or a system-call filter (seccomp answers EPERM
// or ENOSYS) says that a call is not supported here: each sends the rewrite to its next way.
[[nodiscard]] constexpr bool notSupportedHere(int error) noexcept
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM;
}

} // namespace tileport
