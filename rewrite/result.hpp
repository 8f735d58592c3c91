#pragma once

#include "rewrite/answer.hpp"

namespace tileport {

// What became of a rewrite, or of one step of it, up to the converters, which turn it into their
// message. Below it, the platform's calls and the exact transfers answer with an Answer
// (answer.hpp), which resultOf turns into one; a reason travels in one of the two, never in errno.
struct RewriteResult {
    enum class Outcome : unsigned char {
        done,
        cannotOpen,     // no such file, not allowed to read it, a folder
        cannotAllocate, // no memory for the file, or its size cannot be measured
        notWritable,    // the file may be read but not written, or not without losing what it is
        readFailed,     // reading failed part-way
        changed,        // someone else changed the file since it was opened; left as they left it
        // A write, close or rename failed. The file keeps its old content, but in three cases: a
        // swap stranded (the name holds the new content, the temporary's name the old file,
        // both whole), a replace that removed the old file and left the new one under the
        // temporary's name, which it could not then take (the new content kept there, whole),
        // and a close that fails after a finished write in place (the system may have lost some
        // of the new bytes it had taken).
        writeFailed,
        // Not here (a file system, kernel or filter without the way asked for): the module takes
        // its next way. A step's answer to the module alone: never what a rewrite ends with.
        nextWay,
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

// A platform's answer as a result: done, changed, or else the given outcome with its reason
// (nextWay among them: where the next way matters, resultOrNextWay).
[[nodiscard]] inline RewriteResult resultOf(const platform::Answer& answer, RewriteResult::Outcome otherwise) noexcept
{
    if (answer.step == platform::Step::done)
        return rewriteDone;
    if (answer.step == platform::Step::changed)
        return {RewriteResult::Outcome::changed, answer.error};
    return {otherwise, answer.error};
}

// As resultOf, but "take the next way" is kept as such, for the step that takes it.
[[nodiscard]] inline RewriteResult resultOrNextWay(const platform::Answer& answer,
                                                   RewriteResult::Outcome otherwise) noexcept
{
    if (answer.step == platform::Step::nextWay)
        return {RewriteResult::Outcome::nextWay, answer.error};
    return resultOf(answer, otherwise);
}

// A step's nextWay where no next way is left: the writing failure it then is.
[[nodiscard]] inline RewriteResult withoutNextWay(const RewriteResult& result) noexcept
{
    return result.outcome == RewriteResult::Outcome::nextWay ? RewriteResult{RewriteResult::Outcome::writeFailed, result.error}
                                                            : result;
}

} // namespace tileport
