#include "convert/rewrite/signalCleanup.hpp"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tileport {

namespace {

// Every signal whose default action ends the process and that a process may catch.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                 SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// The process-wide state a handler needs: what to remove, and which signals were taken over.
std::atomic<const RemovalOnSignal*> armedRemoval{nullptr};
static_assert(std::atomic<const RemovalOnSignal*>::is_always_lock_free);
sigset_t handledSignals;
bool anyHandled = false;

extern "C" void removeAndDie(int signal)
{
    if (const RemovalOnSignal* removal = armedRemoval.exchange(nullptr))
        ::unlinkat(removal->folder(), removal->name().c_str(), 0);
    // Blocked while this handler runs, the raised signal ends the process as it returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool leftAtDefault(int signal)
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_DFL;
}

void takeOver(int signal)
{
    struct sigaction handler {};
    handler.sa_handler = removeAndDie;
    handler.sa_mask = handledSignals;
    if (::sigaction(signal, &handler, nullptr) != 0)
        ::sigdelset(&handledSignals, signal);
}

} // namespace

void installSignalCleanup()
{
    for (const int signal : {SIGPIPE, SIGXFSZ})
        if (leftAtDefault(signal))
            ::signal(signal, SIG_IGN);
    // Only signals left at their default: a handler already there (a sanitizer's) stays.
    sigemptyset(&handledSignals);
    for (const int signal : endingSignals)
        if (leftAtDefault(signal))
            sigaddset(&handledSignals, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        if (leftAtDefault(signal))
            sigaddset(&handledSignals, signal);
    for (int signal = 1; signal <= SIGRTMAX; ++signal)
        if (sigismember(&handledSignals, signal) == 1) {
            takeOver(signal);
            anyHandled = true;
        }
}

void RemovalOnSignal::arm() noexcept
{
    armedRemoval.store(this);
}

void RemovalOnSignal::disarm() noexcept
{
    const RemovalOnSignal* self = this;
    armedRemoval.compare_exchange_strong(self, nullptr);
}

SignalsHeld::SignalsHeld() noexcept
{
    if (anyHandled)
        held_ = ::pthread_sigmask(SIG_BLOCK, &handledSignals, &saved_) == 0;
}

SignalsHeld::~SignalsHeld()
{
    if (held_)
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

} // namespace tileport
