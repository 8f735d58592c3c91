#pragma once

// Rewriting a file safely, in a folder others may write to. The module, by job: opening the file
// and finding its folder (openedFile), checking for another writer (changeCheck), replacing it
// (replacement, with temporaryFile), writing in place (inPlaceWrite), one output written whole
// (wholeFile) and a group of them all or none (outputGroup), one conversion top to bottom
// (rewrite.cpp); every call of the system but the clock's and memory's is in platform.hpp and
// signals.hpp, made in the platform folders. Invariants:
// - A file's name is resolved once, when it is opened (links followed by the kernel, with its
//   protections), and every later step on the file works from the descriptor opened then. A new
//   file to take its place is made only in a folder that, when checked, holds it under its name: the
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
//   signals are held while it has a name (temporaryFile.hpp), but where one is stranded, or a
//   group's file could not be put back and its old bytes are kept under a name of their own.
// - Nothing here prints or ends the process. A failure comes back as a RewriteResult, which has
//   no next way: inside the module, a step that may answer "not here: take the next way" answers
//   with a StepResult (stepResult.hpp), and the platform's calls and the exact transfers with an
//   Answer, whose step classify gives (answer.hpp); each with the system's reason where there is
//   one. No step reads a reason another left in errno, nor an errno value the classifier read.
//
// One conversion (rewriteFile), and what each step answers:
//
//   openToConvert (openedFile)                 cannotOpen, or the file, its status and its folder
//   measure, read and convert (rewrite.cpp)    cannotAllocate, readFailed, notWritable
//   replaceContent (replacement)
//     stageReplacement: TemporaryFile::create, write, giveIdentity, settle
//                                              writeFailed; nextWay, closedHere: write in place
//     ChangeCheck::unchanged                   changed, writeFailed
//     swapOnto                                 done, changed, writeFailed; nextWay: a plain rename;
//                                              closedHere: write in place
//     stillNamed, renameOnto (moveOnto)        changed, writeFailed; nextWay: write in place;
//                                              vacated: renameToFree, the new file kept if refused
//   writeInPlace (inPlaceWrite)                done, changed, notWritable, cannotAllocate,
//                                              readFailed, writeFailed
//
// A group's write (writeGroup, outputGroup.hpp; writeWholeFile is a group of one, without the
// lock), and what each step answers:
//
//   the lock, made only if free                exists: writeFailed (locked), nothing done
//   WholeFile::prepare, each file in turn      cannotAllocate, writeFailed: nothing placed
//     openToWrite                              missing: a new file, made and written beside it
//                                              (its name taken: writeFailed)
//     stageReplacement                         nextWay, closedHere: written in place, last
//   placeRestorably, each file in turn         done; changed, writeFailed: the placed put back
//     swapKeeping                              nextWay: a second link and a rename over it;
//                                              closedHere: written in place, last
//     linkUnderFreeName, renameOnto            nextWay: placed last
//     placeAs (a new file)                     nextWay: written under its free name, last
//   placeLast: renames, free names, in place, through, in this order
//                                              done; changed, writeFailed and those of
//                                              writeInPlace: the placed put back
//   keep, or putBack                           writeFailed: that file left new (leftNew), its old
//                                              bytes where keptAs says
//
// nextWay, closedHere and vacated are acted on inside the module and never leave it.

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
