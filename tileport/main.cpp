#include "tileport/commandLine.hpp"
#include "tileport/stages.hpp"
#include "tileport/usage.hpp"
#include "startup/startup.hpp"

#include <span>

int main(int argc, char* argv[])
{
    using namespace tileport;
    const Utf8Arguments arguments = startProgram(argc, argv);
    const std::span<const char* const> all = arguments.all();
    // A process may be started with no argument zero at all.
    const char* invocationName = all.empty() ? "tileport" : all.front();
    CommandLine commandLine = readCommandLine(all.empty() ? all : all.subspan(1));
    auto* queues = std::get_if<WorkQueues>(&commandLine);
    if (queues == nullptr)
        printUsge(invocationName);
    runStages(*queues);
    return 0;
}
