#include "chart/RenderChart.h"

#include "chart/ChartStatistics.h"
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/ReadoutBox.h"

#include <algorithm>

namespace vireska {

namespace {

struct Series {
    Color color;
    Channel channel;
};

constexpr Series kSeries[] = {
    {kRed, Channel::R},
    {kGreen, Channel::G},
    {kBlue, Channel::B},
    {kGray, Channel::Brightness},
};

// Up to one sample per column: a polyline with a circle at every sample but
// the first, each circle drawn before the segment that ends in it.
void DrawSpaced(Canvas& c, const Series& series, const SampleList& samples, int h, int step)
{
    const Pen pen{series.color, PenStyle::Solid};
    int lastX = 0;
    int lastY = h - ChannelValue(samples[0], series.channel);
    for (std::int64_t i = 1; i < samples.Count(); ++i) {
        const int x = int(step * i);
        const int y = h - ChannelValue(samples[i], series.channel);
        c.DrawEllipse(x - 3, y - 3, x + 3, y + 3, pen, kBlack);
        c.DrawLine(lastX, lastY, x, y, pen);
        lastX = x;
        lastY = y;
    }
}

// More samples than columns: the same polyline, without circles, drawn as one
// vertical run per column from its lowest to its highest value plus the joins
// between neighbouring columns, so the drawing costs O(width) whatever N is.
void DrawCompressed(Canvas& c, const Series& series, const SampleList& samples, int w, int h,
                    const ChartLayout& layout)
{
    const Pen pen{series.color, PenStyle::Solid};
    std::int64_t first = 0;
    for (int col = 0; col < w; ++col) {
        const std::int64_t next = layout.FirstInColumn(col + 1);
        const SampleList::Range range = samples.MinMax(series.channel, first, next);
        c.DrawLine(col, h - range.hi, col, h - range.lo + 1, pen);
        if (next < samples.Count())
            c.DrawLine(col, h - ChannelValue(samples[next - 1], series.channel), col + 1,
                       h - ChannelValue(samples[next], series.channel), pen);
        first = next;
    }
}

void DrawReadout(Canvas& c, int w, int h, int cursorLineX, Color s, ChannelAverages avg)
{
    const Pen dashedWhite{kWhite, PenStyle::Dash};
    c.DrawLine(cursorLineX, 0, cursorLineX, h, dashedWhite);
    DrawReadoutBox(c, w, ChartReadout{s, avg.R, avg.G, avg.B, Brightness(s)});
}

} // namespace

void RenderChart(Canvas& c, int width, int height, const SampleList& samples, int chartCursorX)
{
    c.Target().SetSize(width, height);
    c.FillRect(0, 0, width, height, kBlack);
    if (samples.Empty())
        return;

    const ChartLayout layout(width, samples.Count());
    for (const Series& series : kSeries) {
        if (layout.Compressed())
            DrawCompressed(c, series, samples, width, height, layout);
        else
            DrawSpaced(c, series, samples, height, layout.ChartStep());
    }

    const ChannelAverages avg = ComputeChannelAverages(samples);
    for (auto [color, a] : {std::pair{kRed, avg.R}, {kGreen, avg.G}, {kBlue, avg.B}})
        c.DrawLine(0, height - a, width, height - a, Pen{color, PenStyle::Dash});

    if (const auto k = layout.CursorIndex(chartCursorX))
        DrawReadout(c, width, height, layout.X(*k), samples[*k], avg);
}

} // namespace vireska
