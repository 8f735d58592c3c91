// tileview --compare without the process around it: both groups drawn and compared, on the
// example group and on a 64 x 64-cell map over 1024 tiles.
#include "convert/bufferConversions.hpp"
#include "screen/compareScreens.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace tileport {

namespace {

GroupFiles converted(GroupFiles group)
{
    convertMapBuffer(group.map.bytes);
    convertTileBuffer(group.tiles.bytes);
    convertPaletteBuffer(group.palettes.bytes);
    return group;
}

// Every field of every entry drawn from a fixed sequence, so each cell draws its own mix.
GroupFiles largeGroup()
{
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state >> 24);
    };
    GroupFiles group{{"large.map", std::vector<std::uint8_t>(64 * 64 * 2)},
                     {"large.raw", std::vector<std::uint8_t>(1024 * 32)},
                     {"large.pal", std::vector<std::uint8_t>(16 * 32)},
                     std::nullopt};
    for (auto* file : {&group.map, &group.tiles, &group.palettes})
        for (std::uint8_t& byte : file->bytes)
            byte = next();
    return group;
}

void compare(benchmark::State& state, const GroupFiles& gba, std::size_t widthCells)
{
    const GroupFiles wsc = converted(gba);
    for (auto _ : state) {
        const ScreenComparison result =
            compareScreens(gba, GroupFormat{Layout::gba}, wsc, GroupFormat{Layout::wsc}, MapShape{widthCells});
        if (result.differingCells != 0)
            state.SkipWithError("the converted group does not compare equal");
        benchmark::DoNotOptimize(result);
    }
}

void exampleGroup(benchmark::State& state)
{
    compare(state, loadGroup(std::string(TILEPORT_SOURCE_DIR) + "/examples/demo"), 32);
}

void largeMap(benchmark::State& state)
{
    compare(state, largeGroup(), 64);
}

BENCHMARK(exampleGroup)->Name("compare/example group 32x20")->Unit(benchmark::kMillisecond);
BENCHMARK(largeMap)->Name("compare/64x64 cells, 1024 tiles")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tileport

BENCHMARK_MAIN();
