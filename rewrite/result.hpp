#pragma once

#include "rewrite/answer.hpp"

#include <string>
#include <string_view>

namespace tileport {

// What became of a rewrite or of a file's write, up to the programs, which turn it into their
// message with textOf. Inside the module, a step that may also answer "take the next way"
// answers with a StepResult (stepResult.hpp), and below it the platform's calls and the exact
// transfers with an Answer (answer.hpp), which resultOf turns into one of these; a reason
// travels in one of the three, never in errno.
struct [[nodiscard]] RewriteResult {
    enum class Outcome : unsigned char {
        done,
        cannotOpen,     // no such file, not allowed to read it, a folder
        cannotAllocate, // no memory for the file, or its size cannot be measured or held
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
// (where the next way matters, resultOrNextWay in stepResult.hpp).
[[nodiscard]] inline RewriteResult resultOf(const platform::Answer& answer, RewriteResult::Outcome otherwise) noexcept
{
    if (answer.step == platform::Step::done)
        return rewriteDone;
    if (answer.step == platform::Step::changed)
        return {RewriteResult::Outcome::changed, answer.error};
    return {otherwise, answer.error};
}

// What a program says for each way a rewrite or a write fails: its own words for the outcome,
// or, where it gives none (empty), the reason: the system's, or that another program changed
// the file.
struct FailureWords {
    std::string_view cannotOpen;
    std::string_view cannotAllocate;
    std::string_view notWritable;
    std::string_view readFailed;
    std::string_view changed;
    std::string_view writeFailed;
};

// The text for a result that is not done, in those words: the one place where an outcome
// becomes text.
[[nodiscard]] std::string textOf(const RewriteResult& result, const FailureWords& words);

} // namespace tileport
