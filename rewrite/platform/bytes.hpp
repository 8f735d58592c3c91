#pragma once

// A file's bytes and the room they take.

#include "rewrite/answer.hpp"
#include "rewrite/platform/handle.hpp"

#include <cstddef>
#include <cstdint>

namespace tileport::platform {

// One transfer: done with the count moved (0 at the end of the file); interrupted where a signal
// came first; nextWay for a read of a file opened only to be written, or a write at an offset
// into a stream; else failed with the reason.
[[nodiscard]] Answer readSome(Native file, unsigned char* data, std::size_t size, std::size_t& moved);
[[nodiscard]] Answer writeSome(Native file, const unsigned char* data, std::size_t size, std::size_t& moved);
// As those, at offset, leaving the file's position where it was.
[[nodiscard]] Answer readSomeAt(Native file, unsigned char* data, std::size_t size, std::int64_t offset,
                                std::size_t& moved);
[[nodiscard]] Answer writeSomeAt(Native file, const unsigned char* data, std::size_t size, std::int64_t offset,
                                 std::size_t& moved);
// Cuts the file to size bytes, or lengthens it with zeros.
[[nodiscard]] Answer truncate(Native file, std::int64_t size);
// Whether the file may grow to size bytes under the process's file-size limit.
[[nodiscard]] Answer withinSizeLimit(std::int64_t size, bool& within);
// Whether the byte at offset lies in a hole (no block), told without reading the file.
[[nodiscard]] Answer inHole(Native file, std::int64_t offset, bool& hole);
// Allocates every block of the first size bytes (nextWay where the file system cannot).
[[nodiscard]] Answer allocate(Native file, std::int64_t size);
// Whether writing over the file's blocks can need new room however they were allocated (a
// copy-on-write file system): allocating ahead reserves nothing for that. Linux: true but on the
// file systems known to write over blocks where they lie; the other POSIX systems, which cannot
// tell: always true; Windows: false.
[[nodiscard]] Answer overwritingNeedsRoom(Native file, bool& needsRoom);
// The room left for the caller on the file system that holds the file, in bytes.
[[nodiscard]] Answer freeRoom(Native file, std::int64_t& bytes);
// Gives target the blocks of source, whole, in one step that needs no room for data (a file
// system that shares blocks between files); nextWay where it cannot.
[[nodiscard]] Answer cloneInto(Native target, Native source);
// Gives the whole pages of a part of a buffer about to be filled their memory now, in one call,
// where the system can; otherwise each page comes as it is first written.
void prefault(unsigned char* data, std::size_t size);
// Starts writing the file out, as a rename over a file would have on some file systems.
void startWriteback(Native file);
// Writes the file's data out and waits (after an aborted write in place, to free what it took).
[[nodiscard]] Answer flush(Native file);

} // namespace tileport::platform
