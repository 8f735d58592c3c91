#pragma once

#include "outputs/viewRequest.hpp"

namespace tileport {

// The group's picture, or the ROM image that shows it, written; a sprite sheet's frame by frame.
// 1 when it cannot be drawn, with why on standard error and what might draw it.
[[nodiscard]] int drawGroup(const ViewOptions& options);

// What the group is, as far as its bytes tell, on standard output.
[[nodiscard]] int describeGroup(const InfoOptions& options);

// 0 when the screens (or two sprite sheets' frames) are the same, or, given --reduce-colours, when
// what differs is told as colours changed; 1 when they differ otherwise or cannot be drawn, then
// what each file of the second group is of its source, which needs no drawing.
[[nodiscard]] int compareGroups(const CompareOptions& options);

} // namespace tileport
