#include "outputs/groupView.hpp"
#include "run/programRun.hpp"
#include "startup/startup.hpp"
#include "tileview/options.hpp"

#include <optional>
#include <span>

namespace tileport {

namespace {

template <typename Options>
int runReportingErrors(int (*work)(const Options&), const Options& options)
{
    return reportingErrors("tileview", "the picture", [&] { return work(options); });
}

} // namespace

} // namespace tileport

int main(int argc, char* argv[])
{
    using namespace tileport;
    const Utf8Arguments arguments = startProgram(argc, argv);
    const std::span<const char* const> all = arguments.all();
    const ProgramText text{"tileview", all.empty() ? "tileview" : all.front(), viewHelp, TILEVIEW_VERSION};
    const ViewCommand command = readViewOptions(all.empty() ? all : all.subspan(1));
    if (const std::optional<int> answered = answerWithoutWork<ShowHelp, ShowVersion, UsageError>(command, text))
        return *answered;
    if (const auto* options = std::get_if<InfoOptions>(&command)) {
        return flushed("tileview", runReportingErrors(describeGroup, *options));
    }
    if (const auto* options = std::get_if<CompareOptions>(&command)) {
        return flushed("tileview", runReportingErrors(compareGroups, *options));
    }
    return runReportingErrors(drawGroup, std::get<ViewOptions>(command));
}
