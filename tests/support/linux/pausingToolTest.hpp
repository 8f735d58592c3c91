#pragma once

#include "tests/support/linux/fileEvents.hpp"
#include "tests/support/toolTest.hpp"

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <vector>

namespace tileport {

// A tool test that can hold the run at the moment the tool reads a file (inotify, SIGSTOP).
class PausingToolTest : public ToolTest {
protected:
    // Runs the tool, stopped once it has begun to read the file while meanwhile acts on it
    // (changes the file, its folder, or reads the output), then let go to the end.
    RunResult runPausedWhileReading(const std::filesystem::path& file, const std::vector<std::string>& arguments,
                                    const std::function<void(StartedRun&)>& meanwhile, RunOptions options = {}) const
    {
        FileEvents reading(file, IN_ACCESS);
        StartedRun tool = start(arguments, std::move(options));
        reading.waitFor();
        tool.signal(SIGSTOP);
        meanwhile(tool);
        tool.signal(SIGCONT);
        return tool.finish();
    }
};

} // namespace tileport
