#pragma once

namespace tileport {

// SIGPIPE and SIGXFSZ are ignored: a reader that has gone is a closed output, and a write past
// the file-size limit then fails as a write. On Windows, Ctrl+C and Ctrl+Break are made to wait
// for a hold (below). Called once, from main, before any file is opened.
void setUpSignals();

// Holds back, while it lives, every signal whose default is to end the process (all that can
// be caught: SIGINT, SIGTERM, SIGHUP, ..., the real-time ones; on Windows, Ctrl+C and
// Ctrl+Break). One that comes meanwhile ends the process as it would have, once the hold is
// released. Holds nest.
class SignalsHeld {
public:
    SignalsHeld() noexcept;
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld();

private:
    bool held_ = false;
    // The mask before the hold, as the platform keeps it (a sigset_t on POSIX systems).
    alignas(16) unsigned char saved_[128] {};
};

} // namespace tileport
