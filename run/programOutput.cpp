#include "run/programOutput.hpp"

#include "rewrite/platform.hpp"
#include "startup/startup.hpp"

namespace tileport {

void say(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

int flushed(const std::string& program, int status)
{
    const int error = flushStandardOutput();
    if (error == 0)
        return status;
    say(stderr, program + ": cannot write standard output: " + platform::errorText(error) + "\n");
    return 1;
}

} // namespace tileport
