#include "rewrite/signals.hpp"

#include <csignal>
#include <initializer_list>
#include <cstring>
#include <pthread.h>

namespace tileport {

namespace {

static_assert(sizeof(sigset_t) <= 128, "SignalsHeld keeps the mask in 128 bytes");

// Every signal whose default action ends the process and that a process may catch.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                                 SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU,
                                 SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
                                 SIGSTKFLT,
#endif
#ifdef SIGIO
                                 SIGIO,
#endif
#ifdef SIGPWR
                                 SIGPWR,
#endif
};

sigset_t heldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals)
        sigaddset(&set, signal);
#ifdef SIGRTMIN
    // The real-time ones too.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
#endif
    return set;
}

} // namespace

void setUpSignals()
{
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_DFL)
            ::signal(signal, SIG_IGN);
    }
}

SignalsHeld::SignalsHeld() noexcept
{
    static const sigset_t held = heldSignals();
    sigset_t saved;
    held_ = ::pthread_sigmask(SIG_BLOCK, &held, &saved) == 0;
    std::memcpy(saved_, &saved, sizeof saved);
}

SignalsHeld::~SignalsHeld()
{
    if (!held_)
        return;
    sigset_t saved;
    std::memcpy(&saved, saved_, sizeof saved);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

} // namespace tileport
