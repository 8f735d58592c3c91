#pragma once

// Windows's errors in the terms the rest of the module reads (errno values), so that each is
// classified, and printed, as the same error is on Linux.

namespace tileport::platform::windows {

[[nodiscard]] int errnoOf(unsigned long error) noexcept;
// GetLastError's error, translated; also left in errno.
int setErrnoFromLastError() noexcept;

} // namespace tileport::platform::windows
