#include "RenderChart.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "ChartStatistics.h"

#include <QString>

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
    c.MoveTo(0, h - ChannelValue(samples[0], series.channel));
    for (std::int64_t i = 1; i < samples.Count(); ++i) {
        const int x = int(step * i);
        const int y = h - ChannelValue(samples[i], series.channel);
        c.Ellipse(x - 3, y - 3, x + 3, y + 3);
        c.LineTo(x, y);
    }
}

// More samples than columns: the same polyline, without circles, drawn as one
// vertical run per column from its lowest to its highest value plus the joins
// between neighbouring columns, so the drawing costs O(width) whatever N is.
void DrawCompressed(Canvas& c, const Series& series, const SampleList& samples, int w, int h,
                    const ChartLayout& layout)
{
    std::int64_t first = 0;
    for (int col = 0; col < w; ++col) {
        const std::int64_t next = layout.FirstInColumn(col + 1);
        const SampleList::Range range = samples.MinMax(series.channel, first, next);
        c.MoveTo(col, h - range.hi);
        c.LineTo(col, h - range.lo + 1);
        if (next < samples.Count()) {
            c.MoveTo(col, h - ChannelValue(samples[next - 1], series.channel));
            c.LineTo(col + 1, h - ChannelValue(samples[next], series.channel));
        }
        first = next;
    }
}

void DrawReadout(Canvas& c, int w, int h, int cursorLineX, Color s, ChannelAverages avg)
{
    c.pen.color = kWhite; // still dashed from the average lines
    c.MoveTo(cursorLineX, 0);
    c.LineTo(cursorLineX, h);
    c.brush.color = kWhite;
    c.Rectangle(w - 60, 0, w, 120);
    const int x = w - 50;
    c.TextOut(x, 10, QStringLiteral("R: ") + QString::number(s.r));
    c.TextOut(x, 25, QStringLiteral("G: ") + QString::number(s.g));
    c.TextOut(x, 40, QStringLiteral("B: ") + QString::number(s.b));
    c.TextOut(x, 55, QStringLiteral("R-śr: ") + QString::number(avg.R));
    c.TextOut(x, 70, QStringLiteral("G-śr: ") + QString::number(avg.G));
    c.TextOut(x, 85, QStringLiteral("B-śr: ") + QString::number(avg.B));
    c.TextOut(x, 100, QStringLiteral("Jas: ") + QString::number(Brightness(s)));
    // The swatch covers the right ends of the texts.
    c.brush.color = s;
    c.pen.color = kBlack;
    c.pen.style = PenStyle::Solid;
    c.Rectangle(w - 15, 10, w - 2, 55);
}

} // namespace

void RenderChart(Canvas& c, int width, int height, const SampleList& samples, int chartCursorX)
{
    c.Target().SetSize(width, height);
    c.brush.color = kBlack;
    c.FillRect(0, 0, width, height);
    if (samples.Empty())
        return;

    const ChartLayout layout(width, samples.Count());
    c.pen.style = PenStyle::Solid;
    for (const Series& series : kSeries) {
        c.pen.color = series.color;
        if (layout.Compressed())
            DrawCompressed(c, series, samples, width, height, layout);
        else
            DrawSpaced(c, series, samples, height, layout.ChartStep());
    }

    const ChannelAverages avg = ComputeChannelAverages(samples);
    c.pen.style = PenStyle::Dash;
    for (auto [color, a] : {std::pair{kRed, avg.R}, {kGreen, avg.G}, {kBlue, avg.B}}) {
        c.pen.color = color;
        c.MoveTo(0, height - a);
        c.LineTo(width, height - a);
    }

    if (const auto k = layout.CursorIndex(chartCursorX))
        DrawReadout(c, width, height, layout.X(*k), samples[*k], avg);
}

} // namespace vireska
