#include "convert/errorOut.hpp"

#include <cstdio>
#include <cstdlib>

namespace tileport {

void errorOut(std::string_view message)
{
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    // exit, not _Exit: the buffered progress text must reach standard output first.
    std::exit(1);
}

} // namespace tileport
