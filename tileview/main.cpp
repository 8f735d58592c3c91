#include "outputs/groupView.hpp"
#include "run/programRun.hpp"
#include "tileview/options.hpp"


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
    return runProgram<ShowHelp, ShowVersion, UsageError>(
        argc, argv, "tileview", viewHelp, TILEVIEW_VERSION, readViewOptions, [](const ViewCommand& command) {
            if (const auto* options = std::get_if<InfoOptions>(&command))
                return flushed("tileview", runReportingErrors(describeGroup, *options));
            if (const auto* options = std::get_if<CompareOptions>(&command))
                return flushed("tileview", runReportingErrors(compareGroups, *options));
            return runReportingErrors(drawGroup, std::get<ViewOptions>(command));
        });
}
