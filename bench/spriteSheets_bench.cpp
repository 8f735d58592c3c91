// Sprite sheets of the sizes real games hold: a 110-frame 8 x 8 font, 4-bit, and 100 frames of
// 64 x 64, 8-bit (more pieces than the sprite tiles hold, so frame by frame), converted as
// tileconv --sprite converts them, and composed and drawn as tileview --sprite draws them.
#include "convert/spriteSheet.hpp"
#include "screen/spriteRender.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace tileport {

namespace {

struct Sheet {
    SpriteSize frame;
    std::size_t frames;
    unsigned bits;
};

constexpr Sheet font{{8, 8}, 110, 4};
constexpr Sheet animation{{64, 64}, 100, 8};

// Pixels of a few colours a tile, different from tile to tile, a quarter of each frame blank.
std::vector<std::uint8_t> sheetBytes(const Sheet& sheet)
{
    const std::size_t tiles = sheet.frames * (sheet.frame.width / 8) * (sheet.frame.height / 8);
    const std::size_t bytes = sheet.bits == 8 ? 64 : 32;
    std::vector<std::uint8_t> out(tiles * bytes);
    for (std::size_t t = 0; t < tiles; ++t) {
        if (t % 4 == 3)
            continue;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t value = (t * 7 + i * 13) % 11;
            out[t * bytes + i] = sheet.bits == 8 ? static_cast<std::uint8_t>(t % 16 * 15 + value % 14 + 1)
                                                 : static_cast<std::uint8_t>((value % 15 + 1) | (value % 7 + 1) << 4);
        }
    }
    return out;
}

std::vector<std::uint8_t> paletteBytes(unsigned bits)
{
    std::vector<std::uint8_t> out(bits == 8 ? 512 : 32);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(i * 37 % 128);
    return out;
}

SpriteSheetOptions optionsOf(const Sheet& sheet)
{
    SpriteSheetOptions options;
    options.bits = sheet.bits;
    options.frame = sheet.frame;
    options.frameByFrame = sheet.bits == 8;
    return options;
}

void convertSheet(benchmark::State& state, const Sheet& sheet)
{
    const std::vector<std::uint8_t> tiles = sheetBytes(sheet);
    const std::vector<std::uint8_t> palette = paletteBytes(sheet.bits);
    for (auto _ : state) {
        ConvertedSpriteSheet converted =
            convertSpriteSheet({"sheet.raw", tiles, tiles.size()}, {"sheet.pal", palette, palette.size()},
                               optionsOf(sheet));
        if (!converted.ok())
            state.SkipWithError(converted.error.c_str());
        benchmark::DoNotOptimize(converted.table.data());
    }
}

void drawSheetPicture(benchmark::State& state, const Sheet& sheet)
{
    GbaSheet gba;
    gba.files.tiles = LoadedFile("sheet.raw", sheetBytes(sheet));
    gba.files.palettes = LoadedFile("sheet.pal", paletteBytes(sheet.bits));
    gba.bits = sheet.bits;
    gba.frame = sheet.frame;
    for (auto _ : state) {
        Picture picture = drawSheet(composeGbaSheet(gba));
        benchmark::DoNotOptimize(picture.rgb.data());
    }
}

BENCHMARK_CAPTURE(convertSheet, font, font)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertSheet, animation, animation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawSheetPicture, font, font)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawSheetPicture, animation, animation)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tileport

BENCHMARK_MAIN();
