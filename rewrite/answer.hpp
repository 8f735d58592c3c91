#pragma once

namespace tileport::platform {

// The system calls of the platform layer, for the classification of their answers.
enum class Call : unsigned char {
    lookUp,          // opening a name, or asking its status: missing where nothing has it (a part
                     // of its path no folder too)
    openToWrite,     // opening a file read-write
    createFile,      // a new file, named or unnamed, in the file's folder
    nameFile,        // a name for an unnamed file, or a second name for a file
    exchange,        // swapping two names
    rename,          // a rename over a file, or to a free name
    allocate,        // reserving room ahead
    clone,           // sharing another file's blocks
    attributes,      // inode flags, extended attributes, access control lists, project
    reopen,          // the open file again, read-write: any refusal leaves it as it was opened
    read,            // reading, from a file that may have been opened only to be written
    write,           // writing at the file's position
    writeAt,         // writing at an offset, into what may be a stream (a pipe, a terminal)
    other,
};

// What a system's answer to one call means for the rewrite: what the caller does next.
enum class Step : unsigned char {
    done,
    changed, // another program's doing: the file is theirs now
    nextWay, // not here (a kernel, file system or filter without it): take the next way
    // A new file or a swap refused by the folder or its mount itself (a read-only mount, a folder
    // closed to the caller, a mount point): no other way of making a new file or of renaming onto
    // the file can do better, and the file is written in place.
    closedHere,
    missing,     // nothing has the name
    exists,      // the name, which had to be free, is taken
    interrupted, // a signal came before anything moved: the same call again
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

// Where an error of the system (an errno value; Windows's are translated to these first) is
// read as a step, for the given call. A platform's call asks it of every error whose meaning
// the rest of the module acts on; one that fails whatever the reason answers failed with it, and
// Windows's half-done replace, which no errno tells, answers vacated itself.
[[nodiscard]] Answer classify(Call call, int error) noexcept;

} // namespace tileport::platform
