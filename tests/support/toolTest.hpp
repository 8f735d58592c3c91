#pragma once

#include "tests/support/runTool.hpp"
#include "tests/support/scratchFolder.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Runs the built tool in a fresh folder of its own.
class ToolTest : public ::testing::Test {
protected:
    RunResult run(const std::vector<std::string>& arguments, RunOptions options = {}) const
    {
        options.folder = folder.path();
        return runTool(arguments, options);
    }

    RunResult view(const std::vector<std::string>& arguments, RunOptions options = {}) const
    {
        options.program = Program::tileview;
        options.invocationName = "tileview";
        return run(arguments, options);
    }

    // Starts the tool in the test's folder and returns while it works.
    StartedRun start(const std::vector<std::string>& arguments, RunOptions options = {}) const
    {
        options.folder = folder.path();
        return StartedRun(arguments, options);
    }

    ScratchFolder folder;
};

inline std::string usageFor(const std::string& invocationName)
{
    return "Usge: " + invocationName +
           " [command list]\nCommands: \n\t-m <map data File>\tConvert map file\n"
           "\t-t <tiles data File>\tConvert tile data file\n\t-p <palette file>\tConvert palette file\n"
           "\t-x <group name>\t\tConvert all (name.raw, name.map, name.pal)\n";
}

inline std::string progress(const std::string& kind, const std::string& name)
{
    return "Converting " + kind + " file " + name + "...   ";
}
