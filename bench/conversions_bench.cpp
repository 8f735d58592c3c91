// Throughput of the whole-buffer conversions, one core, on buffers that fit in cache and
// on buffers that do not.
#include "convert/bufferConversions.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace tileport {

namespace {

template <void (*convert)(std::span<unsigned char>)>
void convertBuffer(benchmark::State& state)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    for (auto _ : state) {
        convert(bytes);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

constexpr std::int64_t cached = 256 << 10;
constexpr std::int64_t large = 64 << 20;

BENCHMARK(convertBuffer<convertMapBuffer>)->Name("map")->Arg(cached)->Arg(large);
BENCHMARK(convertBuffer<convertTileBuffer>)->Name("tiles")->Arg(cached)->Arg(large);
BENCHMARK(convertBuffer<convertPaletteBuffer>)->Name("palette")->Arg(cached)->Arg(large);

} // namespace

} // namespace tileport

BENCHMARK_MAIN();
