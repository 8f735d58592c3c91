#include "outputs/distinctOutput.hpp"

#include "outputs/outputFile.hpp"
#include "error/toolError.hpp"

#include "sources/groupNames.hpp"
#include "rewrite/oneFile.hpp"
#include "rewrite/platform.hpp"

#include <vector>

namespace tileport {

void refuseOutputAmongInputs(const std::string& output, const std::string& group)
{
    refuseOutputAmongFiles(output, groupFileNames(group));
}

void refuseOutputAmongFiles(const std::string& output, std::span<const std::string> inputs, const char* whose)
{
    platform::FileStatus out;
    // An output that does not exist yet, or cannot be looked at, is no input; nor is a device.
    if (output == standardOutputName || !platform::statusOfName(output, out).ok() ||
        out.kind != platform::Kind::regular)
        return;
    for (const std::string& input : inputs)
        if (namesOneFile(output, input))
            throw ToolError("cannot write " + output + ": it is " + input + ", " + whose);
}

void refuseOutputAmongEarlier(std::span<const std::string> outputs, std::size_t later)
{
    platform::FileStatus out;
    if (!platform::statusOfName(outputs[later], out).ok() || out.kind != platform::Kind::regular)
        return;
    for (std::size_t i = 0; i < later; ++i)
        if (namesOneFile(outputs[later], outputs[i]))
            throw ToolError("cannot write " + outputs[later] + ": it is " + outputs[i] + ", another of the outputs");
}

} // namespace tileport
