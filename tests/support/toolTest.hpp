#pragma once

#include "tests/support/runTool.hpp"
#include "tests/support/scratchFolder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tileport {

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

    RunResult conv(const std::vector<std::string>& arguments, RunOptions options = {}) const
    {
        options.program = Program::tileconv;
        options.invocationName = "tileconv";
        return run(arguments, options);
    }

    // Each command line is refused with its message and the pointer to --help, status 2.
    void expectViewRefuses(const std::vector<std::pair<std::vector<std::string>, std::string>>& cases) const
    {
        for (const auto& [arguments, message] : cases) {
            SCOPED_TRACE(::testing::PrintToString(arguments));
            const RunResult result = view(arguments);
            EXPECT_EQ(result.errors, "tileview: " + message + "\nTry 'tileview --help' for more information.\n");
            EXPECT_EQ(result.output, "");
            EXPECT_EQ(result.exitStatus, 2);
        }
    }

    // tileconv's run ended with the message on standard error alone, status 1.
    static void expectConvFailed(const RunResult& result, const std::string& message)
    {
        EXPECT_EQ(result.errors, "tileconv: " + message + "\n");
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.exitStatus, 1);
    }

    // Starts the tool in the test's folder and returns while it works.
    StartedRun start(const std::vector<std::string>& arguments, RunOptions options = {}) const
    {
        options.folder = folder.path();
        return StartedRun(arguments, options);
    }

    ScratchFolder folder;
};

// Copies examples/demo.map, .raw and .pal into the folder, which must exist.
inline void copyExampleGroup(const std::filesystem::path& into)
{
    for (const char* suffix : {".map", ".raw", ".pal"})
        std::filesystem::copy_file(std::filesystem::path(TILEPORT_SOURCE_DIR) / "examples" /
                                       (std::string("demo") + suffix),
                                   into / (std::string("demo") + suffix));
}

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

} // namespace tileport
