#pragma once

#include "convert/rewrite/descriptors.hpp"
#include "convert/rewrite/result.hpp"

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace tileport {

// SIGPIPE and SIGXFSZ are ignored: a reader that has gone is a closed output, and a write past
// the file-size limit then fails as a write. Called once, from main, before any file is opened.
void setUpSignals();

// Holds back, while it lives, every signal whose default is to end the process (all that can
// be caught: SIGINT, SIGTERM, SIGHUP, ..., the real-time ones). One that comes meanwhile ends
// the process as it would have, once the hold is released.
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

// A new file in a folder. A large one is written while it has no name at all where the file
// system allows (O_TMPFILE), so that nothing can be left of it, and gets a name of its own
// (prefix and six random characters) only to take another name's place; from then until it has
// taken it or been removed, signals are held, so that no signal can leave it behind or end the
// process while a name holds the wrong file. A small one, or any where files cannot be made
// without a name, has its name from the start, and signals are held from the start. It works
// relative to the folder's descriptor, which must stay open for its whole life; no path is
// resolved again.
class TemporaryFile {
public:
    // mode as for open: the umask and the folder's default access control list apply. A file
    // that has a name from the start, which others could open it by, is made with namedMode.
    // withName asks for one from the start, in a folder the caller knows to take renames: for a
    // small file, whose short life signals may well wait out, it is the cheaper way (a file made
    // without a name costs the kernel more).
    [[nodiscard]] static RewriteResult create(int folder, const char* prefix, mode_t mode, mode_t namedMode,
                                              bool withName, std::optional<TemporaryFile>& made);

    TemporaryFile(int folder, const char* prefix) noexcept : folder_(folder), prefix_(prefix) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile(); // removes the file unless it has taken a name's place

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }

    // Gives the written file its own name and closes it, the last step that can fail for want
    // of room or for an I/O error; from here on signals are held.
    [[nodiscard]] RewriteResult settle();

    // After settle: takes name's place and name's old file this one's, in one step, and keeps
    // the swap only if acceptDisplaced says the file it displaced is the one expected, which it
    // then removes; otherwise puts the displaced file back under name (changed). writeFailed
    // with the reason when the swap cannot be made (notSupportedHere: the file system cannot
    // swap), or when the displaced file cannot be put back: then name holds this file and the
    // displaced one keeps this file's own name, untouched, never removed.
    [[nodiscard]] RewriteResult swapOnto(const std::string& name,
                                         const std::function<bool(const struct stat&)>& acceptDisplaced);
    // After settle: renames this file over name, whatever name holds.
    [[nodiscard]] RewriteResult moveOnto(const std::string& name);
    // Gives this file name, which must be free (EEXIST otherwise); no settle needed.
    [[nodiscard]] RewriteResult linkAs(const std::string& name);

    // The swap could be undone neither way: this file is in the name's place, its own name
    // holds the displaced file.
    [[nodiscard]] bool stranded() const noexcept { return stranded_; }

private:
    [[nodiscard]] RewriteResult giveOwnName();

    const int folder_;
    const char* const prefix_;
    std::string name_; // empty while the file has no name
    FileDescriptor fd_;
    std::optional<SignalsHeld> held_;
    bool placed_ = false;
    bool stranded_ = false;
};

// Whether the folder takes no renames (append-only or immutable): a file given a name of its
// own there could never take another name's place, nor be removed again.
[[nodiscard]] bool refusesRenames(int folder);

} // namespace tileport
