#include "outputs/distinctOutput.hpp"

#include "outputs/outputFile.hpp"
#include "error/toolError.hpp"

#include "sources/arraySource.hpp"
#include "rewrite/platform.hpp"

#include <vector>

namespace tileport {

void refuseOutputAmongInputs(const std::string& output, const std::string& group)
{
    platform::FileStatus out;
    // An output that does not exist yet, or cannot be looked at, is no input; nor is a device.
    if (output == standardOutputName || !platform::statusOfName(output, out).ok() ||
        out.kind != platform::Kind::regular)
        return;
    std::vector<std::string> inputs;
    if (const auto source = arraySourceName(group))
        inputs.push_back(source->file);
    else
        for (const char* suffix : {".map", ".raw", ".pal"})
            inputs.push_back(group + suffix);
    for (const std::string& input : inputs) {
        platform::FileStatus in;
        if (platform::statusOfName(input, in).ok() && in.device == out.device && in.index == out.index)
            throw ToolError("cannot write " + output + ": it is " + input + ", one of the group's files");
    }
}

} // namespace tileport
