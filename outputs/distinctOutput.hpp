#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace tileport {

// A ToolError ("cannot write OUTPUT: it is GROUP.map, one of the group's files") when the output
// already exists and is one of the files the group is read from (groupFileNames), however it is
// named (a second name, a link, "./", another spelling where the folder ignores case), as cp refuses to copy a
// file onto itself. Standard output ("-") is not checked: the shell has opened it before the
// tool runs.
void refuseOutputAmongInputs(const std::string& output, const std::string& group);

// The same of any input files, named one by one, said to be what whose says.
void refuseOutputAmongFiles(const std::string& output, std::span<const std::string> inputs,
                            const char* whose = "one of the group's files");

// A ToolError ("cannot write OUTPUT: it is EARLIER, another of the outputs") when the output at
// later already exists and is one of those before it, however named: it would take that one's
// bytes in its place.
void refuseOutputAmongEarlier(std::span<const std::string> outputs, std::size_t later);

} // namespace tileport
