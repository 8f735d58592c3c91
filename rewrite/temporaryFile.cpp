#include "rewrite/temporaryFile.hpp"

#include <array>
#include <cerrno>
#include <string_view>

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;
using platform::Answer;
using platform::Step;

constexpr RewriteResult wrongState{Outcome::writeFailed, EINVAL};

// The randomness of many names is asked for at once; the names are unpredictable, so that
// nobody can have a file of that name waiting in a shared folder.
class NamePool {
public:
    // Six letters in name, or why the system has no randomness to give.
    [[nodiscard]] Answer next(std::string& name)
    {
        constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        constexpr std::size_t length = 6;
        if (used_ + length > bytes_.size()) {
            if (const Answer given = platform::randomBytes(bytes_); !given.ok())
                return given;
            used_ = 0;
        }
        name.clear();
        for (std::size_t i = 0; i < length; ++i)
            name += letters[bytes_[used_++] % letters.size()];
        return platform::answered;
    }

private:
    std::array<unsigned char, 240> bytes_ {};
    std::size_t used_ = bytes_.size();
};

NamePool names;

// An unused name in the folder, made by the given step (create or link) on each candidate.
template <typename Make>
Answer makeUnderFreeName(const char* prefix, std::string& name, Make make)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string suffix;
        if (const Answer drawn = names.next(suffix); !drawn.ok())
            return {Step::failed, drawn.error};
        name = prefix + suffix;
        const Answer made = make(name);
        if (made.ok())
            return made;
        if (made.step != Step::exists) {
            name.clear();
            return made;
        }
    }
    name.clear();
    return {Step::failed, EEXIST};
}

} // namespace

StepResult linkUnderFreeName(const Folder& folder, const char* prefix, const std::string& from, std::string& kept)
{
    const Answer linked = makeUnderFreeName(prefix, kept, [&](const std::string& name) {
        return platform::linkAs(folder.fd.get(), from, name);
    });
    return resultOrNextWay(linked, Outcome::writeFailed);
}

StepResult TemporaryFile::create(std::shared_ptr<const Folder> folder, const Kind& kind,
                                   std::unique_ptr<TemporaryFile>& made)
{
    auto file = std::make_unique<TemporaryFile>(std::move(folder), kind.prefix);
    const platform::Native where = file->folder_->fd.get();
    if (!kind.named) {
        platform::Native fd = platform::noHandle;
        const Answer unnamed = platform::createUnnamed(where, kind.mode, fd);
        if (unnamed.ok()) {
            file->fd_ = FileDescriptor(fd);
            made = std::move(file);
            return rewriteDone;
        }
        // Where the folder takes no new file at all, a name of its own does no better.
        if (unnamed.step != Step::nextWay)
            return resultOrNextWay(unnamed, Outcome::writeFailed);
        // A name of its own in a folder that keeps every name could never be removed.
        if (refusesRenames(*file->folder_))
            return failure(Outcome::writeFailed, EPERM);
    }
    // Held from before the name exists.
    file->held_.emplace();
    file->state_ = State::named;
    const Answer named = makeUnderFreeName(kind.prefix, file->name_, [&](const std::string& name) {
        platform::Native fd = platform::noHandle;
        const Answer created = platform::createNamed(where, name, kind.namedMode, fd);
        if (created.ok())
            file->fd_ = FileDescriptor(fd);
        return created;
    });
    if (!named.ok())
        return resultOrNextWay(named, Outcome::writeFailed);
    made = std::move(file);
    return rewriteDone;
}

TemporaryFile::~TemporaryFile()
{
    if (in(State::swapped))
        (void)undoSwap();
    if (!name_.empty() && (in(State::named) || in(State::settled)))
        (void)platform::remove(folder_->fd.get(), name_);
    (void)fd_.close();
    held_.reset(); // last: a signal held meanwhile ends the process only now
}

RewriteResult TemporaryFile::giveOwnName()
{
    if (!name_.empty())
        return rewriteDone;
    const Answer named = makeUnderFreeName(prefix_, name_, [&](const std::string& name) {
        return platform::nameUnnamed(fd_.get(), folder_->fd.get(), name);
    });
    return resultOf(named, Outcome::writeFailed);
}

RewriteResult TemporaryFile::settle()
{
    if (!in(State::unnamed) && !in(State::named))
        return wrongState;
    if (!held_)
        held_.emplace();
    if (const RewriteResult named = giveOwnName(); !named.ok())
        return named;
    state_ = State::named;
    if (const Answer closed = fd_.close(); !closed.ok())
        return resultOf(closed, Outcome::writeFailed);
    state_ = State::settled;
    return rewriteDone;
}

StepResult TemporaryFile::swapOnto(const std::string& name,
                                      const std::function<bool(const platform::FileStatus&, platform::Native, const std::string&)>& acceptDisplaced)
{
    if (const StepResult swapped = swapKeeping(name, acceptDisplaced); !swapped.ok())
        return swapped;
    keepSwap();
    return rewriteDone;
}

StepResult TemporaryFile::swapKeeping(const std::string& name,
                                         const std::function<bool(const platform::FileStatus&, platform::Native, const std::string&)>& acceptDisplaced)
{
    if (!in(State::settled))
        return wrongState;
    const platform::Native folder = folder_->fd.get();
    const Answer swapped = platform::exchange(folder, name_, name);
    if (!swapped.ok())
        return resultOrNextWay(swapped, Outcome::writeFailed);
    state_ = State::swapped;
    swappedWith_ = name;
    platform::FileStatus displaced;
    if (platform::statusIn(folder, name_, displaced).ok() && acceptDisplaced(displaced, folder, name_))
        return rewriteDone;
    // The displaced file is another writer's: back under its name.
    const RewriteResult undone = undoSwap();
    return undone.ok() ? failure(Outcome::changed) : undone;
}

void TemporaryFile::keepSwap()
{
    if (!in(State::swapped))
        return;
    (void)platform::remove(folder_->fd.get(), name_);
    state_ = State::placed;
}

RewriteResult TemporaryFile::undoSwap()
{
    if (!in(State::swapped))
        return wrongState;
    // By a second swap, or else by a rename over this file.
    const platform::Native folder = folder_->fd.get();
    if (platform::exchange(folder, name_, swappedWith_).ok()) {
        state_ = State::settled;
        return rewriteDone;
    }
    if (const Answer renamed = renameOver(swappedWith_); renamed.ok()) {
        return rewriteDone; // this file is gone with the rename
    } else {
        state_ = State::stranded;
        return failure(Outcome::writeFailed, renamed.error);
    }
}

Answer TemporaryFile::renameOver(const std::string& name)
{
    const platform::Native folder = folder_->fd.get();
    const Answer renamed = platform::renameOver(folder, name_, name);
    if (renamed.ok())
        state_ = State::placed;
    if (renamed.step != Step::vacated)
        return renamed;
    // name's file is gone already, and this one is all that is left of the two: never removed,
    // it takes name while name is free, and is put over nothing that took it meanwhile.
    const Answer placed = platform::renameToFree(folder, name_, name);
    state_ = placed.ok() ? State::placed : State::stranded;
    return placed.ok() ? placed : Answer{Step::failed, placed.error};
}

StepResult TemporaryFile::moveOnto(const std::string& name)
{
    if (!in(State::settled))
        return wrongState;
    return resultOrNextWay(renameOver(name), Outcome::writeFailed);
}

StepResult TemporaryFile::placeAs(const std::string& name)
{
    if (!in(State::unnamed) && !in(State::named))
        return wrongState;
    if (!held_)
        held_.emplace();
    const platform::Native folder = folder_->fd.get();
    if (in(State::unnamed)) {
        // A write that fails only at a close is seen before the file has a name to be left under.
        if (const Answer reported = platform::reportLateWrites(fd_.get()); !reported.ok())
            return resultOf(reported, Outcome::writeFailed);
        const Answer named = platform::nameUnnamed(fd_.get(), folder, name);
        if (!named.ok())
            return resultOrNextWay(named, Outcome::writeFailed);
        state_ = State::placed;
        return resultOf(fd_.close(), Outcome::writeFailed);
    }
    if (const Answer closed = fd_.close(); !closed.ok())
        return resultOf(closed, Outcome::writeFailed);
    Answer placed = platform::renameToFree(folder, name_, name);
    if (placed.step == Step::nextWay) {
        // Without a rename that spares a file of that name, a second link and the first removed.
        placed = platform::linkAs(folder, name_, name);
        if (placed.ok())
            (void)platform::remove(folder, name_);
    }
    if (placed.ok())
        state_ = State::placed;
    return resultOrNextWay(placed, Outcome::writeFailed);
}

} // namespace tileport
