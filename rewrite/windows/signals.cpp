#include "rewrite/signals.hpp"

#include <windows.h>

// Ctrl+C and Ctrl+Break, and the console's closing, wait for the last hold to end, then end the
// process as the system's own handler would have. The handler runs in a thread of its own.

namespace tileport {

namespace {

SRWLOCK holdLock = SRWLOCK_INIT;
unsigned long holds = 0;    // under holdLock
bool endWhenReleased = false; // under holdLock

// As the system's default handler ends a process for Ctrl+C.
constexpr UINT stoppedStatus = STATUS_CONTROL_C_EXIT;

BOOL WINAPI onControl(DWORD event)
{
    ::AcquireSRWLockExclusive(&holdLock);
    // Without a hold the process ends at once, with the lock taken, so that no hold can begin
    // (and no temporary be named) while it ends.
    if (holds == 0)
        ::ExitProcess(stoppedStatus);
    endWhenReleased = true;
    ::ReleaseSRWLockExclusive(&holdLock);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // The console closing, a logoff or a shutdown end the process when this returns: it waits for
    // the hold's end, which ends the process itself.
    for (;;)
        ::Sleep(INFINITE);
}

} // namespace

void setUpSignals()
{
    // No SIGPIPE nor SIGXFSZ here: a write to a closed pipe or past a limit fails as a write.
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

SignalsHeld::SignalsHeld() noexcept
{
    ::AcquireSRWLockExclusive(&holdLock);
    ++holds;
    ::ReleaseSRWLockExclusive(&holdLock);
    held_ = true;
}

SignalsHeld::~SignalsHeld()
{
    if (!held_)
        return;
    ::AcquireSRWLockExclusive(&holdLock);
    if (--holds == 0 && endWhenReleased)
        ::ExitProcess(stoppedStatus);
    ::ReleaseSRWLockExclusive(&holdLock);
}

} // namespace tileport
