#pragma once

#include "rewrite/fileDescriptor.hpp"
#include "rewrite/folders.hpp"
#include "rewrite/platform.hpp"
#include "rewrite/signals.hpp"
#include "rewrite/stepResult.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tileport {

// A second name of its own (prefix and six random characters) in the folder for the file under
// from, which keeps it whole while from is given another file: done with kept set, nextWay
// where the file system has no second names; else writeFailed.
[[nodiscard]] StepResult linkUnderFreeName(const Folder& folder, const char* prefix, const std::string& from,
                                              std::string& kept);

// A new file in a folder, on its way to take a name's place. Its states, and the calls that
// move it on (any other call is refused, writeFailed with EINVAL):
//
//   unnamed  --settle-->  settled  --swapOnto/moveOnto-->  placed
//   named    --settle-->  settled  --swapOnto, displaced file put back by a second swap-->  settled
//                         settled  --swapOnto, displaced file put back by a rename over this one-->  placed
//   unnamed, named  --placeAs-->  placed            settled  --swapOnto, undoing failed-->  stranded
//                         settled  --moveOnto, name's file removed and this one not renamed-->  stranded
//   settled  --swapKeeping-->  swapped  --keepSwap-->  placed
//                              swapped  --undoSwap-->  settled, placed (the rename over it), stranded
//
// unnamed: written while it has no name at all (where the file system allows), so that nothing
// can be left of it. named: it has a name of its own (prefix and six random characters) from the
// start. settled: written, closed, under its own name. From the first name on, until it is
// placed or removed, signals are held, so that no signal can leave it behind or end the process
// while a name holds the wrong file. placed: it has taken the name; nothing is removed.
// stranded: a swap could be undone neither way; the name holds this file and its own name the
// displaced one, which is never removed. Or a rename over the name removed the file there but
// left this one under its own name, and the free name could not be given it: its own name holds
// the only copy of its bytes, never removed. swapped: it has taken the name, and its own name holds
// the displaced file, kept to be given its name back until a whole group of files is placed;
// dropped so, it gives it back. Dropped in any other state, it is removed.
class TemporaryFile {
public:
    enum class State : unsigned char { unnamed, named, settled, swapped, placed, stranded };

    // How it is made. mode as for open: the umask and the folder's default access control list
    // apply; a file that has a name from the start, which others could open it by, is made with
    // namedMode. named asks for a name from the start, in a folder the caller knows to take
    // renames: for a small file, whose short life signals may well wait out, it is the cheaper
    // way (a file made without a name costs the kernel more).
    struct Kind {
        const char* prefix;
        std::uint32_t mode;
        std::uint32_t namedMode;
        bool named;
    };

    // In the folder, which it keeps open for its whole life: done with file set; nextWay where the
    // folder takes no new file this way, closedHere where it takes none at all; else writeFailed.
    [[nodiscard]] static StepResult create(std::shared_ptr<const Folder> folder, const Kind& kind,
                                              std::unique_ptr<TemporaryFile>& file);

    TemporaryFile(std::shared_ptr<const Folder> folder, const char* prefix) noexcept
        : folder_(std::move(folder)), prefix_(prefix)
    {
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    [[nodiscard]] State state() const noexcept { return state_; }
    [[nodiscard]] platform::Native fd() const noexcept { return fd_.get(); }

    // unnamed or named to settled: its own name, and closed; the last step that can fail for
    // want of room or for an I/O error.
    [[nodiscard]] RewriteResult settle();
    // settled: takes name's place and name's old file this one's, in one step, and keeps the
    // swap only if acceptDisplaced (given its status, and the folder and name it now has) says
    // the file it displaced is the one expected, which it then removes (placed); otherwise puts
    // the displaced file back under name (changed): by a second swap (settled again), or else by
    // a rename over this file, which is gone with it (placed). Where it cannot be put back:
    // stranded, writeFailed with the reason. Where the file system cannot swap: nextWay, with
    // the system's reason, still settled (closedHere where the folder takes no rename at all).
    [[nodiscard]] StepResult swapOnto(const std::string& name,
                                         const std::function<bool(const platform::FileStatus&, platform::Native, const std::string&)>& acceptDisplaced);
    // As swapOnto, but the displaced file, when accepted, is kept under this file's own name
    // (swapped) for keepSwap, which removes it, or undoSwap, which gives it its name back.
    [[nodiscard]] StepResult swapKeeping(const std::string& name,
                                            const std::function<bool(const platform::FileStatus&, platform::Native, const std::string&)>& acceptDisplaced);
    void keepSwap();
    // done once the displaced file has its name back (settled, or placed where a rename over
    // this file gave it back); else stranded, writeFailed with the reason.
    [[nodiscard]] RewriteResult undoSwap();
    // The name the file has of its own (where a stranded swap leaves the displaced file).
    [[nodiscard]] const std::string& ownName() const noexcept { return name_; }
    // settled to placed: renamed over name, whatever name holds; nextWay where the file system
    // takes no such rename. Where the rename removed name's file and left this one (vacated),
    // it is given the free name; failing that, stranded, writeFailed with the reason.
    [[nodiscard]] StepResult moveOnto(const std::string& name);
    // unnamed or named to placed: given name, which must be free (EEXIST otherwise). nextWay
    // where the file system can give it no second name, nor rename it without replacing.
    [[nodiscard]] StepResult placeAs(const std::string& name);

private:
    [[nodiscard]] bool in(State wanted) const noexcept { return state_ == wanted; }
    [[nodiscard]] RewriteResult giveOwnName();
    // This file over name: placed; nothing changed; or, where the system left name vacated and
    // this file could not take it, stranded.
    [[nodiscard]] platform::Answer renameOver(const std::string& name);

    std::shared_ptr<const Folder> folder_;
    const char* const prefix_;
    std::string name_; // empty while the file has no name
    std::string swappedWith_; // the name it took in a swap kept for undoing
    FileDescriptor fd_;
    std::optional<SignalsHeld> held_;
    State state_ = State::unnamed;
};

} // namespace tileport
