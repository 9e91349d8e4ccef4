/*
 * Times two drawing operations on a 330 x 300 bitmap: a full black fill and a red line of 329
 * segments. Bitmap and cache are built ahead of the timed loop, but each iteration makes its own
 * Canvas, so that cost is included.
 */
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace vireska;

static void BM_FillRect(benchmark::State& state)
{
    Bitmap bmp(PixelFormat::Rgb32);
    bmp.SetSize(330, 300);
    CanvasCache cache{DefaultFont()};
    for (auto _ : state) {
        Canvas(bmp, cache).FillRect(0, 0, 330, 300, kBlack);
        benchmark::DoNotOptimize(bmp.ScanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillRect);

static void BM_Polyline(benchmark::State& state)
{
    Bitmap bmp(PixelFormat::Rgb32);
    bmp.SetSize(330, 300);
    CanvasCache cache{DefaultFont()};
    // A fixed seed repeats the same heights, 45 to 300, from run to run.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> value(45, 300);
    std::vector<int> ys(330);
    for (int& y : ys)
        y = value(rng);
    const Pen pen{kRed, PenStyle::Solid};
    for (auto _ : state) {
        Canvas c(bmp, cache);
        for (int i = 1; i < 330; ++i)
            c.DrawLine(i - 1, ys[i - 1], i, ys[i], pen);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Polyline);
