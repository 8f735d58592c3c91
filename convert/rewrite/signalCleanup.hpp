#pragma once

#include <csignal>
#include <string>

namespace tileport {

// Makes the signals that would end the process remove the temporary file being written first,
// then end it as they would have. SIGPIPE and SIGXFSZ are ignored instead: a reader that has
// gone is a closed output, and a write past the file-size limit then fails as a write. Signals
// the caller set to be ignored stay ignored. Called once, from main, before any file is opened.
void installSignalCleanup();

// While armed, a signal that ends the process removes name in folder first. One may be armed at
// a time. It keeps its own copy of the name, so the handler never reads memory being changed.
class RemovalOnSignal {
public:
    RemovalOnSignal(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;
    ~RemovalOnSignal() { disarm(); }

    void arm() noexcept;
    void disarm() noexcept;

    [[nodiscard]] int folder() const noexcept { return folder_; }
    [[nodiscard]] const std::string& name() const noexcept { return name_; }

private:
    const int folder_;
    const std::string name_;
};

// Holds back the signals that remove files while it lives, so that a file's creation and its
// arming, or its removal and its disarming, happen as one step.
class SignalsHeld {
public:
    SignalsHeld() noexcept;
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld();

private:
    bool held_ = false;
    sigset_t saved_ {};
};

} // namespace tileport
