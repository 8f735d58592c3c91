#include "view/distinctOutput.hpp"

#include "view/outputFile.hpp"
#include "view/viewError.hpp"

#include "convert/rewrite/platform.hpp"

namespace tileport {

void refuseOutputAmongInputs(const std::string& output, const std::string& group)
{
    platform::FileStatus out;
    // An output that does not exist yet, or cannot be looked at, is no input; nor is a device.
    if (output == standardOutputName || !platform::statusOfName(output, out).ok() ||
        out.kind != platform::Kind::regular)
        return;
    for (const char* suffix : {".map", ".raw", ".pal"}) {
        const std::string input = group + suffix;
        platform::FileStatus in;
        if (platform::statusOfName(input, in).ok() && in.device == out.device && in.index == out.index)
            throw ViewError("cannot write " + output + ": it is " + input + ", one of the group's files");
    }
}

} // namespace tileport
