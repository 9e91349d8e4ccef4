#include "Bitmap.h"
#include "Canvas.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace vireska;

static void BM_FillRect(benchmark::State& state)
{
    Bitmap bmp(PixelFormat::Rgb32);
    bmp.SetSize(330, 300);
    Canvas c(bmp);
    c.brush.color = kBlack;
    for (auto _ : state) {
        c.FillRect(0, 0, 330, 300);
        benchmark::DoNotOptimize(bmp.ScanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillRect);

static void BM_Polyline(benchmark::State& state)
{
    Bitmap bmp(PixelFormat::Rgb32);
    bmp.SetSize(330, 300);
    Canvas c(bmp);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> value(45, 300);
    std::vector<int> ys(330);
    for (int& y : ys)
        y = value(rng);
    for (auto _ : state) {
        c.MoveTo(0, ys[0]);
        for (int i = 1; i < 330; ++i)
            c.LineTo(i, ys[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Polyline);
