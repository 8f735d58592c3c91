#pragma once

namespace tileport::platform {

// The system calls of the platform layer, for the classification of their answers.
enum class Call : unsigned char {
    openToWrite,     // opening a file read-write
    createFile,      // a new file, named or unnamed, in the file's folder
    nameFile,        // a name for an unnamed file, or a second name for a file
    exchange,        // swapping two names
    rename,          // a rename over a file, or to a free name
    allocate,        // reserving room ahead
    clone,           // sharing another file's blocks
    attributes,      // inode flags, extended attributes, access control lists, project
    reopen,          // the open file again, read-write: any refusal leaves it as it was opened
    readBack,        // reading back a file that may have been opened only to be written
    writeAt,         // writing at an offset, into what may be a stream (a pipe, a terminal)
    other,
};

// What a system's answer to one call means for the rewrite.
enum class Step : unsigned char {
    done,
    changed, // another program's doing: the file is theirs now
    nextWay, // not here (a kernel, file system or filter without it): take the next way
    failed,
    // A rename over a file removed that file but left the one renamed under its own name
    // (Windows's replace, half done): the name is free, and the source is all that is left.
    vacated,
};

struct Answer {
    Step step = Step::done;
    int error = 0; // the system's reason, as an errno value, where there is one

    [[nodiscard]] bool ok() const noexcept { return step == Step::done; }
};

inline constexpr Answer answered{};

// The one place where an error of the system (an errno value; Windows's are translated to these
// first) is read as done, changed, take the next way, or failed, for the given call.
[[nodiscard]] Answer classify(Call call, int error) noexcept;

// Of the answers that send the rewrite on, those by which a folder or its mount takes no new file
// or no rename over the file at all (a read-only mount, a folder closed to the caller, a mount
// point): no other way of making a new file can do better, and the file is written in place.
[[nodiscard]] bool closedHere(const Answer& answer) noexcept;

} // namespace tileport::platform
