#include "convert/interruptCleanup.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> stoppingSignals{SIGINT, SIGTERM, SIGHUP};

// The one piece of process-wide state: what a signal handler must remove.
std::atomic<const char*> registeredPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void removeAndDie(int signal)
{
    if (const char* path = registeredPath.exchange(nullptr))
        ::unlink(path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers()
{
    for (const int signal : stoppingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = removeAndDie;
        sigemptyset(&handler.sa_mask);
        for (const int other : stoppingSignals)
            sigaddset(&handler.sa_mask, other);
        ::sigaction(signal, &handler, nullptr);
    }
}

} // namespace

void removeOnInterrupt(const char* path)
{
    static const bool installed = (installHandlers(), true);
    (void)installed;
    registeredPath.store(path);
}

void keepOnInterrupt()
{
    registeredPath.store(nullptr);
}
