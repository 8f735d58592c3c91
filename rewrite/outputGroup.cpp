#include "rewrite/outputGroup.hpp"

#include "rewrite/openedFile.hpp"
#include "rewrite/paths.hpp"
#include "rewrite/rewrite.hpp"
#include "rewrite/signals.hpp"
#include "rewrite/stepResult.hpp"
#include "rewrite/wholeFile.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

namespace tileport {

namespace {

using Outcome = RewriteResult::Outcome;

// A file made only where its name is free, as a lock file is; removed when dropped, while the
// name still holds the file made.
class GroupLock {
public:
    GroupLock() = default;
    GroupLock(const GroupLock&) = delete;
    GroupLock& operator=(const GroupLock&) = delete;
    ~GroupLock()
    {
        platform::FileStatus there;
        if (folder_ && platform::statusIn(folder_->fd.get(), leaf_, there).ok() && sameFile(there, made_))
            (void)platform::remove(folder_->fd.get(), leaf_);
    }

    // Whether it is there already, another run's. Where it cannot be made for another reason
    // (a folder that takes no new file), there is none, and the files' own steps say what
    // stands in their way.
    [[nodiscard]] bool heldByAnother(const std::string& name, FolderCache& folders)
    {
        RewriteResult why;
        std::shared_ptr<const Folder> folder = folders.open(folderOf(name), false, why);
        if (!folder)
            return false;
        platform::Native fd = platform::noHandle;
        if (const platform::Answer made = platform::createNamed(folder->fd.get(), leafOf(name), 0666, fd); !made.ok())
            return made.step == platform::Step::exists;
        const FileDescriptor file(fd);
        // A lock that cannot be told from another's file of its name is removed at once.
        if (!platform::statusOf(fd, made_).ok()) {
            (void)platform::remove(folder->fd.get(), leafOf(name));
            return false;
        }
        folder_ = std::move(folder);
        leaf_ = leafOf(name);
        return false;
    }

private:
    std::shared_ptr<const Folder> folder_;
    std::string leaf_;
    platform::FileStatus made_;
};

// Puts back, last placed first, and says which files could not be.
void putBack(std::vector<WholeFile>& files, const std::vector<std::size_t>& placed, GroupWritten& written)
{
    for (auto at = placed.rbegin(); at != placed.rend(); ++at)
        if (!files[*at].putBack().ok())
            written.leftNew.push_back({*at, files[*at].keptAs()});
}

GroupWritten writeAll(std::span<const OutputFile> outputs, const std::string& lockName, const char* prefix,
                      FolderCache& folders)
{
    // One file alone holds signals where its way needs it; a FIFO may then wait for its reader.
    std::optional<SignalsHeld> held;
    if (!lockName.empty() || outputs.size() > 1)
        held.emplace();
    GroupLock lock;
    if (!lockName.empty() && lock.heldByAnother(lockName, folders))
        return {failure(Outcome::writeFailed, EEXIST), 0, true, {}};
    std::vector<WholeFile> files;
    files.reserve(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        files.emplace_back(outputs[i].name, outputs[i].content);
        if (const RewriteResult prepared = files.back().prepare(prefix, folders); !prepared.ok())
            return {prepared, i, false, {}};
    }
    GroupWritten written;
    std::vector<std::size_t> placed;
    std::vector<std::size_t> last;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const StepResult result = files[i].placeRestorably();
        if (result.ok()) {
            placed.push_back(i);
        } else if (result.takesNextWay()) {
            last.push_back(i);
        } else {
            putBack(files, placed, written);
            written.result = withoutNextWay(result);
            written.output = i;
            return written;
        }
    }
    std::stable_sort(last.begin(), last.end(),
                     [&files](std::size_t a, std::size_t b) { return files[a].lastRank() < files[b].lastRank(); });
    for (auto at = last.begin(); at != last.end(); ++at) {
        if (const RewriteResult result = files[*at].placeLast(); !result.ok()) {
            putBack(files, placed, written);
            // Those before it in this order have nothing to give back.
            for (auto done = last.begin(); done != at; ++done)
                written.leftNew.push_back({*done, {}});
            written.result = result;
            written.output = *at;
            return written;
        }
    }
    for (const std::size_t i : placed)
        files[i].keep();
    return written;
}

} // namespace

GroupWritten writeGroup(std::span<const OutputFile> files, const std::string& lock, const char* prefix,
                        FolderCache& folders)
{
    try {
        return writeAll(files, lock, prefix, folders);
    } catch (const std::bad_alloc&) {
        return {failure(Outcome::cannotAllocate, ENOMEM), 0, false, {}};
    }
}

RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content, FolderCache& folders)
{
    const OutputFile file{name, content};
    return writeGroup({&file, 1}, {}, ".tileview-", folders).result;
}

RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content)
{
    FolderCache folders;
    return writeWholeFile(name, content, folders);
}

} // namespace tileport
