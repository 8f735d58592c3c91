#include "view/programOutput.hpp"

#include "convert/rewrite/platform.hpp"

#include <cerrno>

namespace tileport {

void say(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

int flushed(const std::string& program, int status)
{
    if (std::fflush(stdout) == 0)
        return status;
    say(stderr, program + ": cannot write standard output: " + platform::errorText(errno) + "\n");
    return 1;
}

} // namespace tileport
