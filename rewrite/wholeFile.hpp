#pragma once

#include "rewrite/changeCheck.hpp"
#include "rewrite/openedFile.hpp"
#include "rewrite/stepResult.hpp"
#include "rewrite/temporaryFile.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tileport {

// One file to be given exactly these bytes, as a picture is written: made ready in full first,
// then placed, and until it is kept, able to give its name back what it held. How it takes its
// name decides when a group places it:
//
//   prepare                 the name opened (or found free), a new file written in full in its
//                           folder and settled; a folder, a file that may not be written, a name
//                           taken by a link that leads nowhere are refused here, and (changed) a
//                           name in a folder opened before that no longer finds that folder's file
//   placeRestorably         done: placed, its old file kept under a name of its own (a swap, or a
//                           second link and a rename over it) or the new name alone; nextWay: it
//                           cannot be placed so (no swap nor second links, a file written in
//                           place or through), and is placed by placeLast once the others are
//   putBack, keep           the old file back under its name, or the kept old file removed
class WholeFile {
public:
    WholeFile(std::string name, std::span<const unsigned char> content) : name_(std::move(name)), content_(content) {}
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    WholeFile(WholeFile&&) = default;
    WholeFile& operator=(WholeFile&&) = default;
    ~WholeFile() = default;

    [[nodiscard]] RewriteResult prepare(const char* prefix, FolderCache& folders);
    [[nodiscard]] StepResult placeRestorably();
    [[nodiscard]] RewriteResult placeLast();
    // done, or writeFailed where the old file could not be given its name back: then the name
    // holds the new bytes and keptAs() names where the old ones are, if anywhere.
    [[nodiscard]] RewriteResult putBack();
    void keep();

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    // The folder's path and the name of its own under which the old file was left, or empty.
    [[nodiscard]] std::string keptAs() const;
    // The order of placeLast among the files that take it: renames first, writes in place last.
    [[nodiscard]] int lastRank() const noexcept { return static_cast<int>(way_); }

private:
    enum class Way : unsigned char {
        replace,  // a settled temporary, to take the file's place
        create,   // a new file, for a name that is free
        freeName, // written under its name, made only if free, where a new file can get no name
        inPlace,  // written over the old bytes through the open file
        through,  // not a regular file of a folder: written through, as `cat > name`
    };
    enum class Placed : unsigned char { no, swapped, renamedKeepingOld, created };

    [[nodiscard]] RewriteResult prepareNew(const char* prefix, FolderCache& folders);
    [[nodiscard]] StepResult replaceKeepingOld();

    std::string name_;
    std::span<const unsigned char> content_;
    Way way_ = Way::through;
    Placed placed_ = Placed::no;
    OpenedFile file_;
    std::optional<ChangeCheck> check_;
    std::shared_ptr<const Folder> folder_; // a new file's
    std::string leaf_;                     // a new file's name in it
    platform::FileStatus made_;            // a new file's, to be sure that a put back removes it
    std::unique_ptr<TemporaryFile> temporary_;
    const char* prefix_ = "";
    std::string oldKept_; // the second name of the old file a rename over it displaced
};

} // namespace tileport
