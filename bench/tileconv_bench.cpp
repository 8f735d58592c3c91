// tileconv's conversion without the process around it: the 8-bit screen whose colour sets must be
// packed, the largest affine map, and the 4-bit path beside tileport's whole-buffer conversions
// of the same bytes.
#include "bench/backgroundFixtures.hpp"
#include "convert/background.hpp"
#include "convert/bufferConversions.hpp"

#include <benchmark/benchmark.h>

namespace tileport {

namespace {

void convert(benchmark::State& state, const BenchGroup& group, BackgroundOptions options)
{
    for (auto _ : state) {
        const ConvertedBackground out = convertBackground({"bench.map", group.map}, {"bench.raw", group.tiles},
                                                          {"bench.pal", group.palettes}, options);
        if (!out.ok())
            state.SkipWithError(out.error.c_str());
        benchmark::DoNotOptimize(out);
    }
}

void eightBit(benchmark::State& state)
{
    BackgroundOptions options;
    options.bits = 8;
    convert(state, eightBitScreen(), options);
}

void affine(benchmark::State& state)
{
    BackgroundOptions options;
    options.affine = true;
    convert(state, affineScreen(), options);
}

void fourBit(benchmark::State& state)
{
    BackgroundOptions options;
    options.shape.widthCells = 64;
    convert(state, fourBitScreen(), options);
}

// What tileport does to the same bytes, copied as tileconv's output is.
void fourBitInPlace(benchmark::State& state)
{
    const BenchGroup group = fourBitScreen();
    for (auto _ : state) {
        BenchGroup copy = group;
        convertMapBuffer(copy.map);
        convertTileBuffer(copy.tiles);
        convertPaletteBuffer(copy.palettes);
        benchmark::DoNotOptimize(copy);
    }
}

BENCHMARK(eightBit)->Name("tileconv/8-bit, 849 tiles, 531 colour sets")->Unit(benchmark::kMillisecond);
BENCHMARK(affine)->Name("tileconv/affine 128x128")->Unit(benchmark::kMillisecond);
BENCHMARK(fourBit)->Name("tileconv/4-bit 64x64, 1024 tiles")->Unit(benchmark::kMicrosecond);
BENCHMARK(fourBitInPlace)->Name("tileport's buffers/4-bit 64x64, 1024 tiles")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tileport

BENCHMARK_MAIN();
