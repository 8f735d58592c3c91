#pragma once

#include <optional>
#include <string>

namespace tileport {

enum class FileKind { map, tiles, palettes };

// How many conversions of the source file give the other file's bytes exactly: 1 when one
// conversion does, else the fewest that do; none when no number does. Every count is tried
// that can give other bytes: a map comes round after 7 conversions, tiles after 2, and a
// palette is all black from 7 on. A ToolError when either file cannot be read.
[[nodiscard]] std::optional<unsigned> conversionsOfSource(FileKind kind, const std::string& source,
                                                          const std::string& file);

// Whether each of the second group's files is its source in the first group converted once.
[[nodiscard]] bool convertedOnce(const std::string& sourceGroup, const std::string& group);

// What a second group's file is of its source in the first group, one "tileview: " line for
// each of the three that is not its source converted once, map first; or, when instead the
// first group is the second converted once, one line that says the groups look swapped.
[[nodiscard]] std::string conversionReport(const std::string& sourceGroup, const std::string& group);

} // namespace tileport
