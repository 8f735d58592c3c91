#include "rewrite/result.hpp"

#include "rewrite/platform/messages.hpp"

#include <cerrno>

namespace tileport {

namespace {

std::string_view wordsFor(RewriteResult::Outcome outcome, const FailureWords& words)
{
    using Outcome = RewriteResult::Outcome;
    switch (outcome) {
    case Outcome::cannotOpen: return words.cannotOpen;
    case Outcome::cannotAllocate: return words.cannotAllocate;
    case Outcome::notWritable: return words.notWritable;
    case Outcome::readFailed: return words.readFailed;
    case Outcome::changed: return words.changed;
    case Outcome::done:
    case Outcome::writeFailed: break;
    }
    return words.writeFailed;
}

} // namespace

std::string textOf(const RewriteResult& result, const FailureWords& words)
{
    if (const std::string_view given = wordsFor(result.outcome, words); !given.empty())
        return std::string(given);
    if (result.outcome == RewriteResult::Outcome::changed)
        return "another program changed it meanwhile";
    return platform::errorText(result.error != 0 ? result.error : EIO);
}

} // namespace tileport
