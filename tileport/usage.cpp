#include "tileport/usage.hpp"

#include <cstdio>
#include <cstdlib>

namespace tileport {

namespace {

void put(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

void printUsge(std::string_view invocationName)
{
    put("Usge: ");
    put(invocationName);
    put(" [command list]\n"
        "Commands: \n"
        "\t-m <map data File>\tConvert map file\n"
        "\t-t <tiles data File>\tConvert tile data file\n"
        "\t-p <palette file>\tConvert palette file\n"
        "\t-x <group name>\t\tConvert all (name.raw, name.map, name.pal)\n");
    std::exit(1);
}

} // namespace tileport
