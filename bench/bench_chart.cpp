#include "chart/RenderChart.h"
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

using namespace vireska;

// A redraw of the chart: random samples with a fixed seed, the cursor on a
// sample so that the read-out is drawn too.
static void BM_DrawChart(benchmark::State& state)
{
    SampleList samples;
    std::mt19937 rng(1234);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        samples.Append({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    for (auto _ : state) {
        RenderChart(canvas, 330, 300, samples, 100);
        benchmark::DoNotOptimize(chart.ScanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawChart)->Arg(0)->Arg(1)->Arg(330)->Arg(100000)->Arg(1000000);

// The floor of any redraw: writing every byte of a 330 x 300 x 4 bitmap once.
static void BM_MemsetChart(benchmark::State& state)
{
    std::vector<unsigned char> pixels(330 * 300 * 4);
    for (auto _ : state) {
        std::memset(pixels.data(), 0, pixels.size());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemsetChart);
