#include "view/distinctOutput.hpp"

#include "view/outputFile.hpp"
#include "view/viewError.hpp"

#include <sys/stat.h>

namespace tileport {

void refuseOutputAmongInputs(const std::string& output, const std::string& group)
{
    struct stat out {};
    // An output that does not exist yet, or cannot be looked at, is no input.
    if (output == standardOutputName || ::stat(output.c_str(), &out) != 0)
        return;
    for (const char* suffix : {".map", ".raw", ".pal"}) {
        const std::string input = group + suffix;
        struct stat in {};
        if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            throw ViewError("cannot write " + output + ": it is " + input + ", one of the group's files");
    }
}

} // namespace tileport
