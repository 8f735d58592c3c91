#pragma once

// Handles: what one is, and letting go of one.

#include "rewrite/answer.hpp"

#include <cstdint>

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

} // namespace tileport::platform
