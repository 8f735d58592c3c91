#include "startup/startup.hpp"

#include "rewrite/signals.hpp"

namespace tileport {

Utf8Arguments startProgram(int argc, char* argv[])
{
    reserveStandardDescriptors();
    setUpTextOutput();
    // Before any file is opened, so that a stopped run leaves no temporary behind.
    setUpSignals();
    return Utf8Arguments(argc, argv);
}

} // namespace tileport
