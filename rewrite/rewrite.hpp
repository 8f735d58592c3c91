#pragma once

// Rewriting a file safely, in a folder others may write to. The module, by job: opening the file
// and finding its folder (openedFile), checking for another writer (changeCheck), replacing it
// (replacement, with temporaryFile), writing in place (inPlaceWrite), one output written whole
// (wholeFile) and a group of them all or none (outputGroup), one conversion top to bottom
// (rewrite.cpp); every call of the system is in platform.hpp and signals.hpp, made in the
// platform folders. Invariants:
// - A file's name is resolved once, when it is opened (links followed by the kernel, with its
//   protections), and every later step on the file works from the descriptor opened then. A new
//   file is made only in a folder that, when checked, holds the opened file under its name: the
//   folder's path is resolved again for that, and, where the name given does not lead to that
//   folder, the path the system gives for the open file (Linux: /proc/self/fd).
// - The file ends with its old content or its new, never a mix, and never with someone else's
//   change lost: a file changed since it was opened is left as the other writer left it, and
//   the rewrite fails (changed). The exceptions are in result.hpp (writeFailed).
// - The new content goes to a new file in the same folder, given the old one's identity, which
//   takes the file's name in a swap that is kept only if it displaced the very file that was
//   read, unchanged since. Where the file system cannot swap, a plain rename takes its place
//   after the same checks; where that rename removes the old file but cannot move the new one
//   (Windows's replace, half done), the new file takes the free name, or else keeps its own, the
//   one copy left, never removed. The name keeps its spelling as the folder keeps it.
// - Where a new file cannot be the file whole and itself (several hard links, an identity it
//   cannot be given, a folder closed to new files or to renames, a mount point, not a regular
//   file, a folder that ignores case yet holds another name the same but for case, which a
//   rename onto the name may reach instead), the bytes are written over the old ones through the
//   open descriptor (inPlaceWrite.hpp).
// - No temporary file outlives the call, nor a signal that ends the process (SIGKILL aside):
//   signals are held while it has a name (temporaryFile.hpp), but where a swap is stranded.
// - Nothing here prints or ends the process. A failure comes back as a RewriteResult from the
//   steps, as an Answer from the platform's calls and the exact transfers, each with the
//   system's reason where there is one; no step reads a reason another left in errno.
//
// One conversion, and what each step answers:
//
//   openToConvert (openedFile)                 cannotOpen, or the file, its status and its folder
//   read and convert (rewrite.cpp)             cannotAllocate, readFailed, notWritable
//   replaceContent (replacement)
//     TemporaryFile::create, write, giveIdentity, settle      writeFailed; nextWay: write in place
//     ChangeCheck::unchanged                   changed
//     swapOnto                                 done, changed, writeFailed; nextWay: a plain rename
//     stillNamed, moveOnto                     changed, writeFailed; nextWay: write in place;
//                                              vacated: renameToFree, the new file kept if refused
//   writeInPlace (inPlaceWrite)                done, changed, notWritable, writeFailed
//
// An Answer is done, changed, nextWay, failed or vacated; nextWay ("not here: take the next way")
// and vacated (a rename over the file removed it, not moving the new one) are acted on inside the
// module and never leave it: a RewriteResult has no such outcomes.
// resultOf turns an Answer into a RewriteResult, failed taking the outcome the step names.

#include "rewrite/folders.hpp"
#include "rewrite/result.hpp"

#include <span>
#include <string>

namespace tileport {

using BufferConversion = void (*)(std::span<unsigned char>);

// Reads the named file whole, converts the buffer, and gives the file the converted bytes, with
// the folder cache a batch keeps from one file to the next.
[[nodiscard]] RewriteResult rewriteFile(const std::string& name, BufferConversion convert, FolderCache& folders);

// Gives the named file exactly these bytes, as a picture is written. A name that is not a
// regular file of a folder (a device, a FIFO, a name reached through /proc/self/fd such as
// /dev/stdout) is written through, as `cat > name` would; an existing file is replaced as above,
// keeping its identity; a new one gets what any new file gets there (umask, default ACL).
[[nodiscard]] RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content,
                                           FolderCache& folders);
[[nodiscard]] RewriteResult writeWholeFile(const std::string& name, std::span<const unsigned char> content);

} // namespace tileport
