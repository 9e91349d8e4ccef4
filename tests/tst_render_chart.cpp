// The chart, pixel by pixel at the documented coordinates.
#include "chart/ChartStatistics.h"
#include "chart/RenderChart.h"
#include "graphics/BitmapImage.h"
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"
#include "tests/TestPrinters.h"
#include "tests/TextCheck.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

#include <random>

using namespace vireska;

namespace {

constexpr int W = 330;
constexpr int H = 300;

SampleList Make(std::initializer_list<Color> list)
{
    SampleList s;
    for (Color c : list)
        s.Append({c.r, c.g, c.b});
    return s;
}

int CountOf(const Bitmap& bmp, Color c)
{
    int n = 0;
    for (int y = 0; y < bmp.StoredHeight(); ++y)
        for (int x = 0; x < bmp.StoredWidth(); ++x)
            n += bmp.Pixel(x, y) == c;
    return n;
}

bool ShowsText(Bitmap& chart, int x, int y, const QString& text)
{
    return ::ShowsText(chart, x, y, text, W - 15); // the swatch covers the rest
}

void VerifyReadout(Bitmap& chart, Color s, ChannelAverages avg)
{
    const int x = W - 50;
    QVERIFY(ShowsText(chart, x, 10, QStringLiteral("R: %1").arg(s.r)));
    QVERIFY(ShowsText(chart, x, 25, QStringLiteral("G: %1").arg(s.g)));
    QVERIFY(ShowsText(chart, x, 40, QStringLiteral("B: %1").arg(s.b)));
    QVERIFY(ShowsText(chart, x, 55, QStringLiteral("R-śr: %1").arg(avg.R)));
    QVERIFY(ShowsText(chart, x, 70, QStringLiteral("G-śr: %1").arg(avg.G)));
    QVERIFY(ShowsText(chart, x, 85, QStringLiteral("B-śr: %1").arg(avg.B)));
    QVERIFY(ShowsText(chart, x, 100, QStringLiteral("Jas: %1").arg(Brightness(s))));
    // The box, and the swatch drawn over the texts' right ends.
    QCOMPARE(chart.Pixel(W - 58, 115), kWhite);
    for (int y = 10; y < 55; ++y)
        for (int xx = W - 15; xx < W - 2; ++xx) {
            const bool edge = y == 10 || y == 54 || xx == W - 15 || xx == W - 3;
            QCOMPARE(chart.Pixel(xx, y), (edge ? kBlack : s));
        }
}

// The dashed white cursor line; the read-out box, drawn after it, covers
// its top at the right edge.
void VerifyCursorLine(const Bitmap& chart, int x)
{
    for (int y = x >= W - 60 ? 120 : 0; y < H; ++y)
        if (y % 24 < 18)
            QCOMPARE(chart.Pixel(x, y), kWhite);
}

} // namespace

class TestRenderChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noSamplesIsSolidBlack_data();
    void noSamplesIsSolidBlack();
    void oneSampleShowsOnlyAveragesAndItsReadout_data();
    void oneSampleShowsOnlyAveragesAndItsReadout();
    void oneSampleIsReadOutAtEveryCursorPosition();
    void twoSamples();
    void cursorPastTheLastSampleShowsNoReadout();
    void zeroValueMarkersShowTheirUpperHalf();
    void compressedChartShowsEveryColumn_data();
    void compressedChartShowsEveryColumn();
    void compressedCursorReadsTheLastSampleOfItsColumn_data();
    void compressedCursorReadsTheLastSampleOfItsColumn();
    void cursorLeftOfTheChartShowsNoReadout_data();
    void cursorLeftOfTheChartShowsNoReadout();
    void readoutBoxHasItsWholeExtentAndOutline();
    void redrawIsIndependentOfWhatWasDrawnBefore();
};

void TestRenderChart::noSamplesIsSolidBlack_data()
{
    QTest::addColumn<int>("cursorX");
    QTest::newRow("start") << 0;
    QTest::newRow("middle") << 165;
    QTest::newRow("left of the chart") << -40;
    QTest::newRow("right of the chart") << 500;
}

void TestRenderChart::noSamplesIsSolidBlack()
{
    QFETCH(int, cursorX);
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, SampleList{}, cursorX);
    QCOMPARE(chart.Width(), W);
    QCOMPARE(chart.Height(), H);
    QCOMPARE(CountOf(chart, kBlack), W * H);
}

void TestRenderChart::oneSampleShowsOnlyAveragesAndItsReadout_data()
{
    QTest::addColumn<int>("cursorX");
    for (int x : {0, 1, 100, 269, 329})
        QTest::newRow(qPrintable(QString::number(x))) << x;
}

void TestRenderChart::oneSampleShowsOnlyAveragesAndItsReadout()
{
    QFETCH(int, cursorX);
    const SampleList samples = Make({{100, 150, 200}});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, cursorX);
    // Dashed averages at rows 200, 150 and 100 and nothing else in colour:
    // no polyline and no marker.
    for (int x = 1; x < W - 60; ++x) {
        const bool on = x % 24 < 18;
        QCOMPARE(chart.Pixel(x, 200), on ? kRed : kBlack);
        QCOMPARE(chart.Pixel(x, 150), on ? kGreen : kBlack);
        QCOMPARE(chart.Pixel(x, 100), on ? kBlue : kBlack);
    }
    QCOMPARE(CountOf(chart, kGray), 0);
    for (int y = 121; y < H; ++y)
        for (int x = 1; x < W; ++x)
            if (y != 200 && y != 150)
                QCOMPARE(chart.Pixel(x, y), kBlack);
    VerifyCursorLine(chart, 0);
    VerifyReadout(chart, {100, 150, 200}, {100, 150, 200});
}

void TestRenderChart::oneSampleIsReadOutAtEveryCursorPosition()
{
    const SampleList samples = Make({{100, 150, 200}});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    for (int x = 0; x < W; ++x) {
        RenderChart(canvas, W, H, samples, x);
        QCOMPARE(chart.Pixel(0, 5), kWhite);
        QCOMPARE(chart.Pixel(W - 58, 115), kWhite);
        QCOMPARE(chart.Pixel(W - 8, 30), (Color{100, 150, 200}));
    }
}

void TestRenderChart::twoSamples()
{
    const SampleList samples = Make({{10, 20, 30}, {30, 40, 50}});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, 170);
    // Red polyline (0, 290) -> (165, 270), its end inside the marker.
    QCOMPARE(chart.Pixel(0, 290), kRed);
    QCOMPARE(chart.Pixel(40, 285), kRed);
    QCOMPARE(chart.Pixel(164, 270), kRed);
    // The red marker: outline in red, filled black, inside (162, 267)-(168, 273).
    QCOMPARE(chart.Pixel(162, 270), kRed);
    QCOMPARE(chart.Pixel(167, 270), kRed);
    QCOMPARE(chart.Pixel(164, 267), kRed);
    QCOMPARE(chart.Pixel(166, 272), kRed);
    QCOMPARE(chart.Pixel(166, 271), kBlack);
    QCOMPARE(chart.Pixel(168, 271), kBlack);
    QCOMPARE(chart.Pixel(166, 273), kBlack);
    // Gray (0, 280) -> (165, 260) covers the identical green polyline.
    QCOMPARE(chart.Pixel(40, 275), kGray);
    QCOMPARE(chart.Pixel(164, 257), kGray);
    // Dashed averages 20, 30, 40 at rows 280, 270, 260; gaps keep the black.
    QCOMPARE(chart.Pixel(30, 280), kRed);
    QCOMPARE(chart.Pixel(20, 280), kBlack);
    QCOMPARE(chart.Pixel(30, 270), kGreen);
    QCOMPARE(chart.Pixel(30, 260), kBlue);
    // Cursor at 170 shows sample 1, its line at x = 165.
    VerifyCursorLine(chart, 165);
    QCOMPARE(chart.Pixel(165, 20), kBlack);
    VerifyReadout(chart, {30, 40, 50}, {20, 30, 40});
}

void TestRenderChart::cursorPastTheLastSampleShowsNoReadout()
{
    const SampleList samples = Make({{10, 20, 30}, {30, 40, 50}, {50, 60, 70}, {70, 80, 90}});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, 327);
    VerifyCursorLine(chart, 246);
    VerifyReadout(chart, {70, 80, 90}, {40, 50, 60});

    RenderChart(canvas, W, H, samples, 328);
    QCOMPARE(CountOf(chart, kWhite), 0);
    QCOMPARE(chart.Pixel(243, 230), kRed); // the series are still drawn
}

void TestRenderChart::zeroValueMarkersShowTheirUpperHalf()
{
    const SampleList samples = Make({{0, 100, 100}, {0, 120, 120}});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, 400);
    // Marker box (162, 297)-(168, 303): rows 297..299 visible.
    QCOMPARE(chart.Pixel(164, 297), kRed);
    QCOMPARE(chart.Pixel(162, 299), kRed);
    QCOMPARE(chart.Pixel(164, 299), kBlack);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < 297; ++y)
            QVERIFY(!(chart.Pixel(x, y) == kRed));
}

void TestRenderChart::compressedChartShowsEveryColumn_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cursorX");
    QTest::newRow("331") << 331 << 200;
    QTest::newRow("100000") << 100000 << 123;
    QTest::newRow("100000, left edge") << 100000 << 0;
}

void TestRenderChart::compressedChartShowsEveryColumn()
{
    QFETCH(int, count);
    QFETCH(int, cursorX);
    // Green wanders over rows 241..290, brightness over rows 130..147; red and
    // blue are constant, so nothing else is drawn where those two are checked.
    SampleList samples;
    std::mt19937 rng(7);
    for (int i = 0; i < count; ++i)
        samples.Append({200, std::uint8_t(10 + rng() % 50), 250});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, cursorX);
    const ChartLayout layout(W, count);
    const std::int64_t k = *layout.CursorIndex(cursorX);
    const int averageRow = H - ComputeChannelAverages(samples).G;
    for (int col = 0; col < W; ++col) {
        if (col == layout.X(k))
            continue; // under the cursor line
        const Color& s = samples[layout.FirstInColumn(col)];
        QCOMPARE(layout.X(layout.FirstInColumn(col)), col);
        if (H - s.g != averageRow)
            QCOMPARE(chart.Pixel(col, H - s.g), kGreen);
        if (col < W - 60)
            QCOMPARE(chart.Pixel(col, H - Brightness(s)), kGray);
    }
    VerifyCursorLine(chart, layout.X(k));
    VerifyReadout(chart, samples[k], ComputeChannelAverages(samples));

    RenderChart(canvas, W, H, samples, -1);
    QCOMPARE(CountOf(chart, kWhite), 0);
}

void TestRenderChart::compressedCursorReadsTheLastSampleOfItsColumn_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cursorX");
    for (int count : {331, 400, 997, 5000, 100000})
        for (int x : {0, 1, W / 2, W - 2, W - 1})
            QTest::addRow("%d samples at %d", count, x) << count << x;
}

void TestRenderChart::compressedCursorReadsTheLastSampleOfItsColumn()
{
    QFETCH(int, count);
    QFETCH(int, cursorX);
    // Every sample its own colour, so the read-out names exactly one.
    SampleList samples;
    for (int i = 0; i < count; ++i)
        samples.Append({std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i * 7 >> 4)});
    // The last sample plotted in the cursor's column, found by walking them.
    std::int64_t expected = -1;
    for (std::int64_t i = 0; i < count; ++i)
        if (i * W / count == cursorX)
            expected = i;
    QVERIFY(expected >= 0);
    if (cursorX == W - 1)
        QCOMPARE(expected, std::int64_t(count - 1)); // the newest is in reach
    QCOMPARE(ChartLayout(W, count).CursorIndex(cursorX), std::optional(expected));

    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, cursorX);
    VerifyCursorLine(chart, cursorX); // the line stands at the mouse's column
    if (cursorX < W - 60) {
        for (int y = 130; y < H; ++y) // and nowhere else
            QVERIFY((cursorX == 0 || !(chart.Pixel(cursorX - 1, y) == kWhite)) &&
                    !(chart.Pixel(cursorX + 1, y) == kWhite));
    }
    VerifyReadout(chart, samples[expected], ComputeChannelAverages(samples));
}

void TestRenderChart::cursorLeftOfTheChartShowsNoReadout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cursorX");
    for (int count : {1, 4, 330, 331, 400}) {
        const int step = W / count;
        QTest::addRow("%d samples at -1", count) << count << -1;
        if (step > 1)
            QTest::addRow("%d samples a step less one left", count) << count << -step + 1;
        QTest::addRow("%d samples far left", count) << count << -1000;
    }
}

void TestRenderChart::cursorLeftOfTheChartShowsNoReadout()
{
    QFETCH(int, count);
    QFETCH(int, cursorX);
    SampleList samples;
    for (int i = 0; i < count; ++i)
        samples.Append({100, 150, 200});
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, cursorX);
    QCOMPARE(CountOf(chart, kWhite), 0);
    QCOMPARE(chart.Pixel(1, 200), kRed); // the chart itself is drawn
}

void TestRenderChart::readoutBoxHasItsWholeExtentAndOutline()
{
    // Three equal samples, read at the chart's middle: the cursor shows
    // sample 1, its line at x = 110. The green average (row 100) runs under
    // the box's left edge.
    const Color s{10, 200, 30};
    const SampleList samples = Make({s, s, s});
    Bitmap beneath(PixelFormat::Rgb32);
    CanvasCache beneathCache{DefaultFont()};
    Canvas beneathCanvas(beneath, beneathCache);
    RenderChart(beneathCanvas, W, H, samples, 400); // the same chart without a read-out
    Bitmap chart(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(chart, cache);
    RenderChart(canvas, W, H, samples, 165);

    // Rectangle(W - 60, 0, W, 120), outlined by the dashed white pen
    // clockwise from its top-left corner; its gaps show the chart beneath.
    const int l = W - 60, t = 0, r = W, b = 120;
    std::vector<QPoint> outline;
    for (int x = l; x < r - 1; ++x)
        outline.emplace_back(x, t);
    for (int y = t; y < b - 1; ++y)
        outline.emplace_back(r - 1, y);
    for (int x = r - 1; x > l; --x)
        outline.emplace_back(x, b - 1);
    for (int y = b - 1; y > t; --y)
        outline.emplace_back(l, y);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const QPoint p = outline[i];
        if (p.x() >= W - 15 && p.x() < W - 2 && p.y() >= 10 && p.y() < 55)
            continue; // under the swatch
        const Color expected = i % 24 < 18 ? kWhite : beneath.Pixel(p.x(), p.y());
        QVERIFY2(chart.Pixel(p.x(), p.y()) == expected,
                 qPrintable(QStringLiteral("outline (%1, %2)").arg(p.x()).arg(p.y())));
    }
    // Inside, white where no text or swatch is; outside, the chart as it
    // was, but for the cursor line.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x > l && x < r - 1 && y > t && y < b - 1;
            const bool written = x >= W - 50 && y >= 10 && y < 115;
            if (inside && !written)
                QCOMPARE(chart.Pixel(x, y), kWhite);
            const bool outside = x < l || y >= b;
            if (outside && x != 110)
                QCOMPARE(chart.Pixel(x, y), beneath.Pixel(x, y));
        }
    // The swatch: black solid outline, the sample's colour inside.
    for (int y = 10; y < 55; ++y)
        for (int x = W - 15; x < W - 2; ++x) {
            const bool edge = y == 10 || y == 54 || x == W - 15 || x == W - 3;
            QCOMPARE(chart.Pixel(x, y), (edge ? kBlack : s));
        }
}

void TestRenderChart::redrawIsIndependentOfWhatWasDrawnBefore()
{
    // The caches live on between drawings, and the bitmap keeps what was
    // drawn; the chart must not depend on either.
    const SampleList samples = Make({{10, 20, 30}, {200, 100, 0}, {5, 250, 60}});
    Bitmap fresh(PixelFormat::Rgb32);
    CanvasCache freshCache{DefaultFont()};
    Canvas freshCanvas(fresh, freshCache);
    RenderChart(freshCanvas, W, H, samples, 120);
    Bitmap reused(PixelFormat::Rgb32);
    CanvasCache reusedCache{DefaultFont()};
    Canvas reusedCanvas(reused, reusedCache);
    RenderChart(reusedCanvas, W, H, samples, 300);
    reusedCanvas.DrawLine(7, 7, 200, 90, {kWhite, PenStyle::Dash});
    reusedCanvas.DrawText(40, 40, QStringLiteral("R: 7"), kRed);
    RenderChart(reusedCanvas, W, H, samples, 120);
    QCOMPARE(ImageOf(reused), ImageOf(fresh));
}

QTEST_MAIN(TestRenderChart)
#include "tst_render_chart.moc"
