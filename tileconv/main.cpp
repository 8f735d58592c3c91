#include "convert/background.hpp"
#include "rewrite/platform.hpp"
#include "rewrite/signals.hpp"
#include "startup/startup.hpp"
#include "tileconv/headerDefaults.hpp"
#include "tileconv/options.hpp"
#include "outputs/distinctOutput.hpp"
#include "sources/groupFiles.hpp"
#include "outputs/outputFile.hpp"
#include "run/programOutput.hpp"
#include "run/programRun.hpp"
#include "error/toolError.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace tileport {

namespace {

constexpr std::array<const char*, 3> suffixes{".map", ".raw", ".pal"};

// Everything is read and converted, and every output name checked, before the first write.
int convert(const ConvOptions& options)
{
    const std::array<std::string, 3> outputNames{options.wscGroup + suffixes[0], options.wscGroup + suffixes[1],
                                                 options.wscGroup + suffixes[2]};
    for (std::size_t i = 0; i < outputNames.size(); ++i) {
        const std::string& output = outputNames[i];
        refuseOutputAmongInputs(output, options.gbaGroup);
        refuseOutputAmongEarlier(outputNames, i);
        // Found only at its write, a folder would leave the outputs before it new.
        platform::FileStatus status;
        if (platform::statusOfName(output, status).ok() && status.kind == platform::Kind::folder)
            throw ToolError("cannot write " + output + ": " + platform::errorText(EISDIR));
    }
    // Up to 1024 tiles of 64 bytes, and 256 colours with 8-bit tiles: a file past that is refused
    // by its size, only its start read. 4-bit palettes are converted whole, as tileport does.
    const bool eightBit = options.background.bits == 8 || options.background.affine;
    const GroupFiles inputs =
        loadWholeGroup(options.gbaGroup, options.compressed, std::size_t{1024} * eightBitTileBytes,
                       eightBit ? std::size_t{256} * bytesPerWord : std::numeric_limits<std::size_t>::max());
    auto fileOf = [](const LoadedFile& file) { return BackgroundFile{file.name, file.bytes, file.size}; };
    const ConvertedBackground converted = convertBackground(fileOf(inputs.map), fileOf(inputs.tiles),
                                                            fileOf(inputs.palettes), withHeader(options, inputs));
    if (!converted.ok())
        throw ToolError(converted.error);
    const std::array<const std::vector<std::uint8_t>*, 3> outputs{&converted.map, &converted.tiles,
                                                                  &converted.palettes};
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        // A link that led nowhere may lead to an output written since.
        refuseOutputAmongEarlier(outputNames, i);
        writeOutputFile(outputNames[i], *outputs[i]);
    }
    if (converted.colourChange.pixels != 0)
        say(stdout, "tileconv: " + colourChangeText(converted.colourChange) + "\n");
    return 0;
}

} // namespace

} // namespace tileport

int main(int argc, char* argv[])
{
    using namespace tileport;
    reserveStandardDescriptors();
    setUpTextOutput();
    // A stopped run leaves no temporary file beside the outputs.
    setUpSignals();
    const Utf8Arguments arguments(argc, argv);
    const std::span<const char* const> all = arguments.all();
    const ProgramText text{"tileconv", all.empty() ? "tileconv" : all.front(), convHelp, TILECONV_VERSION};
    const ConvCommand command = readConvOptions(all.empty() ? all : all.subspan(1));
    if (const std::optional<int> answered = answerWithoutWork<ConvHelp, ConvVersion, ConvUsageError>(command, text))
        return *answered;
    return flushed(text.program,
                   reportingErrors(text.program, "the conversion", [&] { return convert(std::get<ConvOptions>(command)); }));
}
