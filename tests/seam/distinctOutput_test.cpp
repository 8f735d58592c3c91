#include "tests/seam/scriptedPlatform.hpp"

#include "outputs/distinctOutput.hpp"
#include "error/toolError.hpp"

#include <gtest/gtest.h>

// tileview's refusal of an output that is one of the group's files, on a platform whose file
// systems the test lays out: a file is one of them by its number on the same file system only.

namespace tileport {

namespace {

std::string refusal(const std::string& output)
{
    try {
        refuseOutputAmongInputs(output, "demo");
    } catch (const ToolError& error) {
        return error.what();
    }
    return "";
}

TEST(OutputAmongInputs, IsTheSameFileOnTheSameFileSystemOnly)
{
    seam::WorldInUse used;
    seam::World& w = used.world;
    for (const char* suffix : {".map", ".raw", ".pal"})
        w.addFile(std::string("demo") + suffix, {1});
    const std::uint64_t map = w.at("demo.map");
    w.nodes.at(1).entries["second.png"] = map;
    ++w.nodes.at(map).links;
    // Fresh mounts of a file system number their files alike.
    const std::uint64_t other = w.addFile("other.png", {2});
    w.nodes.at(other).device = 2;
    w.nodes.at(other).number = map;

    EXPECT_EQ(refusal("second.png"), "cannot write second.png: it is demo.map, one of the group's files");
    EXPECT_EQ(refusal("other.png"), "");
    EXPECT_EQ(refusal("new.png"), "");
}

} // namespace

} // namespace tileport
