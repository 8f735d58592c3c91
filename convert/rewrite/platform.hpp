#pragma once

// The calls the rewrite makes of the system it runs on, but the holding of signals (signals.hpp),
// and the few a tool's messages need (the error's text, standard output): one implementation for
// Linux (posix/ and linux/), one for the other POSIX systems, macOS and the BSDs (posix/ and
// generic/), one for Windows (windows/). The rest of the module is the same everywhere. Most
// calls answer with an Answer; what an error means as a step is read by classify alone
// (answer.hpp), and beyond it only a missing name (ENOENT) is told apart, where it decides what
// comes next (a new output, no /proc). Where a platform lacks a call it answers nextWay, and the
// rewrite takes its next way.

#include "convert/rewrite/answer.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tileport::platform {

// A descriptor, or a Windows HANDLE; owned by FileDescriptor (fileDescriptor.hpp).
using Native = std::intptr_t;
inline constexpr Native noHandle = -1;

// What ends a folder's name in a path.
#ifdef _WIN32
inline constexpr const char* pathSeparators = "/\\";
#else
inline constexpr const char* pathSeparators = "/";
#endif

// Releases the handle; failed when that reported an error (after a write: data may be lost).
[[nodiscard]] Answer closeHandle(Native handle) noexcept;
// Opens and closes a second handle of the open file: where the system reports at any close of the
// file a write it could not finish (FUSE, NFS), that shows it while this handle is still open.
// done where a close reports nothing of that kind (Windows).
[[nodiscard]] Answer reportLateWrites(Native file);

struct Time {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    friend bool operator==(const Time&, const Time&) = default;
};

enum class Kind : unsigned char { regular, folder, other };

// What the rewrite knows of a file besides its bytes. The mode is in POSIX's terms everywhere
// (Windows: 0444 for a read-only file, else 0666).
struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t index = 0; // the inode, or Windows's file index: with device, the file itself
    std::int64_t size = 0;
    Time modified;
    Time changed;
    Kind kind = Kind::other;
    std::uint32_t mode = 0; // the permission and set-ID bits, 07777
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 0;
    std::int64_t blockSize = 0;
};

// ---- Opening ---------------------------------------------------------------------------------

// Opens the named file to be converted: read-write where allowed, else read-only, and then
// readOnly is the reason writing was refused. Links are followed as the system does for any
// program; a FIFO cannot hang the run (opened without waiting for a writer; it then fails to be
// measured, as it cannot seek).
[[nodiscard]] Answer openToConvert(const std::string& name, Native& file, int& readOnlyBecause);
// Opens the named file to be written whole, without emptying it (a FIFO waits for its reader).
[[nodiscard]] Answer openToWrite(const std::string& name, Native& file);
// Opens the named file to be read only, without waiting on a FIFO.
[[nodiscard]] Answer openToRead(const std::string& name, Native& file);
// Opens a folder to make, rename and remove files in.
[[nodiscard]] Answer openFolder(const std::string& path, Native& folder);

[[nodiscard]] Answer statusOf(Native file, FileStatus& status);
// Opens name in folder to be read, not following a link, not waiting on a FIFO.
[[nodiscard]] Answer openIn(Native folder, const std::string& name, Native& file);
// The same open regular file again, for reading and writing (nextWay where it cannot be had):
// through the open file where the system allows, else by its name, kept only if that finds the
// very same file.
[[nodiscard]] Answer reopenReadWrite(Native file, const std::string& name, Native& reopened);
// The status of the named file, following links, without opening it for reading or writing.
[[nodiscard]] Answer statusOfName(const std::string& name, FileStatus& status);
// The status of name in folder, not following a link.
[[nodiscard]] Answer statusIn(Native folder, const std::string& name, FileStatus& status);
// The size of a file that is not regular, by seeking to its end and back.
[[nodiscard]] Answer sizeBySeeking(Native file, std::int64_t& size);
// Where the system says the open file is now (an absolute path); empty when it cannot say.
[[nodiscard]] std::string currentPath(Native file);
// The names in folder, as the folder spells them.
[[nodiscard]] Answer namesIn(Native folder, std::vector<std::string>& names);
// Whether the two names (UTF-8) differ at most in the case of their letters, any alphabet's.
[[nodiscard]] bool sameIgnoringCase(const std::string& a, const std::string& b);
// Whether resolving the name passes through a link to an open file of the process (Linux's
// /proc/self/fd, reached from /dev/stdout): such a name is written through whatever it is.
[[nodiscard]] bool reachedThroughDescriptor(const std::string& name);
// What the error (an errno value) means, in the words Linux's C library uses, on every platform.
[[nodiscard]] std::string errorText(int error);
// The process's standard output, not owned.
[[nodiscard]] Native standardOutput() noexcept;

// ---- Bytes -----------------------------------------------------------------------------------

// One transfer: done with the count moved (0 at the end of the file), or failed with the reason.
[[nodiscard]] Answer readSome(Native file, unsigned char* data, std::size_t size, std::size_t& moved);
[[nodiscard]] Answer writeSome(Native file, const unsigned char* data, std::size_t size, std::size_t& moved);
[[nodiscard]] Answer readSomeAt(Native file, unsigned char* data, std::size_t size, std::int64_t offset,
                                std::size_t& moved);
[[nodiscard]] Answer writeSomeAt(Native file, const unsigned char* data, std::size_t size, std::int64_t offset,
                                 std::size_t& moved);
[[nodiscard]] Answer truncate(Native file, std::int64_t size);
// Whether the file may grow to size bytes under the process's file-size limit.
[[nodiscard]] bool withinSizeLimit(std::int64_t size);
// Whether the byte at offset lies in a hole (no block), told without reading the file.
[[nodiscard]] Answer inHole(Native file, std::int64_t offset, bool& hole);
// Allocates every block of the first size bytes (nextWay where the file system cannot).
[[nodiscard]] Answer allocate(Native file, std::int64_t size);
// Whether writing over the file's blocks can need new room however they were allocated (a
// copy-on-write file system): allocating ahead reserves nothing for that. Linux: true but on the
// file systems known to write over blocks where they lie; the other POSIX systems, which cannot
// tell: always true; Windows: false.
[[nodiscard]] bool overwritingNeedsRoom(Native file);
// The room left for the caller on the file system that holds the file, in bytes.
[[nodiscard]] Answer freeRoom(Native file, std::int64_t& bytes);
// Gives target the blocks of source, whole, in one step that needs no room for data (a file
// system that shares blocks between files); nextWay where it cannot.
[[nodiscard]] Answer cloneInto(Native target, Native source);
// Starts writing the file out, as a rename over a file would have on some file systems.
void startWriteback(Native file);
// Writes the file's data out and waits (after an aborted write in place, to free what it took).
[[nodiscard]] Answer flush(Native file);

// ---- New files in a folder -------------------------------------------------------------------

// A new file with no name (nextWay where there are none, or where it could never get one).
[[nodiscard]] Answer createUnnamed(Native folder, std::uint32_t mode, Native& file);
// A new file under name, which must be free (EEXIST otherwise).
[[nodiscard]] Answer createNamed(Native folder, const std::string& name, std::uint32_t mode, Native& file);
// Gives an unnamed file the name, which must be free.
[[nodiscard]] Answer nameUnnamed(Native file, Native folder, const std::string& name);
// Swaps what the two names hold, in one step.
[[nodiscard]] Answer exchange(Native folder, const std::string& from, const std::string& to);
// Renames from over to, whatever to holds.
[[nodiscard]] Answer renameOver(Native folder, const std::string& from, const std::string& to);
// Renames from to to, which must be free.
[[nodiscard]] Answer renameToFree(Native folder, const std::string& from, const std::string& to);
// A second name for the file of from.
[[nodiscard]] Answer linkAs(Native folder, const std::string& from, const std::string& to);
[[nodiscard]] Answer remove(Native folder, const std::string& name);
// Whether the folder takes no renames nor removals (append-only or immutable).
[[nodiscard]] bool refusesRenames(Native folder);
// Unpredictable bytes, for the names of new files.
[[nodiscard]] Answer randomBytes(std::span<unsigned char> bytes);

// ---- Identity --------------------------------------------------------------------------------

// Gives the new file copy everything that makes original itself beyond its bytes (owner, mode,
// access control list, extended attributes, inode flags and project): failed when any of it
// cannot be given, and the rewrite then writes over the file in place instead, which keeps it all.
[[nodiscard]] Answer giveIdentity(Native original, const FileStatus& status, Native copy);

// What writing over a file's bytes takes from it (set-ID bits, for a caller without the
// privilege to keep them; a file capability, always), to be given back after.
struct TakenByWriting {
    std::uint32_t mode = 0;
    bool modeCleared = false;
    std::vector<unsigned char> capability; // empty: the file has none
};
// failed when the caller could not give it back afterwards; a capability is set again at once,
// unchanged, to prove that it can be.
[[nodiscard]] Answer saveTaken(Native file, const FileStatus& status, TakenByWriting& taken);
[[nodiscard]] Answer giveBackTaken(Native file, const TakenByWriting& taken);
// Takes it away again, as a write by another program would have.
void withdrawTaken(Native file, const TakenByWriting& taken);

} // namespace tileport::platform
