#pragma once

#include <string>

namespace tileport {

// A ToolError ("cannot write OUTPUT: it is GROUP.map, one of the group's files") when the output
// already exists and is one of GROUP.map, GROUP.raw and GROUP.pal, however it is named (a second
// name, a link, "./"), as cp refuses to copy a file onto itself. Standard output ("-") is not
// checked: the shell has opened it before the tool runs.
void refuseOutputAmongInputs(const std::string& output, const std::string& group);

} // namespace tileport
