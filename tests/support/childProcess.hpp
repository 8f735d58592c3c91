#pragma once

#include <functional>
#include <sys/types.h>

namespace tileport {

// A child whose standard output and errors go into pipes, of which the parent holds the reading ends.
struct PipedChild {
    pid_t pid = -1;
    int output = -1;
    int errors = -1;
};

// Forks with both pipes in place, then runs inChild in the child: it must end in exec or _exit
// and call only what is safe after fork.
PipedChild forkWithPipes(const std::function<void()>& inChild);

// The child's wait status once it has ended or stopped, waiting through interruptions.
int waitForChild(pid_t child);

} // namespace tileport
