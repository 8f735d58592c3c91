#pragma once

#include "tileview/options.hpp"

namespace tileport {

// A sprite sheet's picture, frame by frame, in the layout given: 0 when written.
[[nodiscard]] int drawSheetPicture(const ViewOptions& options);

// Two sheets compared frame by frame: 0 when every frame shows the same, 1 when any differs or
// either cannot be drawn, with what each of the second sheet's files is instead.
[[nodiscard]] int compareSheetFiles(const CompareOptions& options);

} // namespace tileport
