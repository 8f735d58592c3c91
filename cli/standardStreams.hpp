#pragma once

namespace tileport {

// Opens /dev/null on any of descriptors 0, 1 and 2 that the caller left closed, so that a
// file the tool opens can never land on one and receive its output.
void reserveStandardDescriptors();

} // namespace tileport
