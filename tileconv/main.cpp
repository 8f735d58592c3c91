#include "outputs/buildBatch.hpp"
#include "outputs/conversion.hpp"
#include "outputs/outputFile.hpp"
#include "run/programOutput.hpp"
#include "run/programRun.hpp"
#include "tileconv/options.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tileport {

namespace {

int convert(const ConversionRequest& request)
{
    const ConvertedGroup converted = convertGroup(request);
    std::vector<OutputFile> files;
    for (const ItemFile& file : converted.files)
        files.push_back(OutputFile{file.name, file.bytes});
    writeOutputGroup(files, request.wscGroup + ".lock", ".tileconv-");
    say(stdout, converted.report);
    return 0;
}

// Status 3 when an item was refused, the others written.
int convertFolder(const ConvOptions& options)
{
    const auto convertItem = [&](const BuildItem& item, const std::string& group,
                                 const std::optional<SpriteSpace>& together) {
        ConvOptions request = itemConvOptions(options, item, group);
        if (request.sprite)
            request.sprite->together = together;
        ConvertedGroup converted = convertGroup(request);
        return ConvertedItem{std::move(converted.files), std::move(converted.placement)};
    };
    const BuildSummary summary = convertBuild(options.sources, options.wscGroup, convertItem, options.together);
    say(stdout, summary.text);
    if (summary.refused == 0)
        return flushed("tileconv", 0);
    say(stderr, "tileconv: " + std::to_string(summary.refused) + " of " +
                    std::to_string(summary.refused + summary.converted) + " items refused; the others are written\n");
    return flushed("tileconv", 3);
}

} // namespace

} // namespace tileport

int main(int argc, char* argv[])
{
    using namespace tileport;
    return runProgram<ConvHelp, ConvVersion, ConvUsageError>(
        argc, argv, "tileconv", convHelp, TILECONV_VERSION, readConvOptions, [](const ConvCommand& command) {
            const ConvOptions& options = std::get<ConvOptions>(command);
            return flushed("tileconv", reportingErrors("tileconv", "the conversion", [&] {
                               return options.build ? convertFolder(options) : convert(options);
                           }));
        });
}
