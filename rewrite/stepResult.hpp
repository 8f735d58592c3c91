#pragma once

#include "rewrite/result.hpp"

namespace tileport {

// A step's answer inside the module: the result it ends with, or that its way is not here and
// the next must be taken (closedHere: nor any other way of making a new file in the folder,
// which leaves writing in place). No function outside the module answers with one: a
// RewriteResult has no next way, and withoutNextWay makes one where no way is left.
class [[nodiscard]] StepResult {
public:
    // A result is a step's answer too.
    constexpr StepResult(const RewriteResult& result) noexcept : result_(result) {}

    [[nodiscard]] static constexpr StepResult nextWay(int error = 0) noexcept { return {Next::nextWay, error}; }
    [[nodiscard]] static constexpr StepResult closedHere(int error) noexcept { return {Next::closedHere, error}; }

    [[nodiscard]] bool ok() const noexcept { return next_ == Next::none && result_.ok(); }
    [[nodiscard]] bool takesNextWay() const noexcept { return next_ != Next::none; }
    [[nodiscard]] bool closedHere() const noexcept { return next_ == Next::closedHere; }

    // The result where no next way is left: "not here" is then a writing failure, with its reason.
    [[nodiscard]] friend RewriteResult withoutNextWay(const StepResult& step) noexcept
    {
        return step.takesNextWay() ? failure(RewriteResult::Outcome::writeFailed, step.result_.error) : step.result_;
    }

private:
    enum class Next : unsigned char { none, nextWay, closedHere };
    constexpr StepResult(Next next, int error) noexcept : result_{RewriteResult::Outcome::writeFailed, error}, next_(next) {}

    RewriteResult result_;
    Next next_ = Next::none;
};

RewriteResult withoutNextWay(const StepResult& step) noexcept;

// As resultOf, but "take the next way" (closedHere among them) kept as such, for the step that
// takes it.
[[nodiscard]] inline StepResult resultOrNextWay(const platform::Answer& answer, RewriteResult::Outcome otherwise) noexcept
{
    if (answer.step == platform::Step::nextWay)
        return StepResult::nextWay(answer.error);
    if (answer.step == platform::Step::closedHere)
        return StepResult::closedHere(answer.error);
    return resultOf(answer, otherwise);
}

} // namespace tileport
