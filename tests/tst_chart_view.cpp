// The chart view without a window: its cursor follows the mouse, reads out
// the sample the chart shows there, and it draws the chart for the samples
// as they are.
#include "chart/RenderChart.h"
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"
#include "tests/SamePixels.h"
#include "view/ChartView.h"

#include <QTest>

#include <optional>

using namespace vireska;

// Checks the chart view against a plain bitmap, first by the sample index its cursor reports, then
// by comparing its pixels with a direct `RenderChart` call. Qt Test runs the cursor test once for
// each row of its `_data` slot.
class TestChartView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cursorReadsTheSampleUnderIt_data();
    void cursorReadsTheSampleUnderIt();
    void drawsTheChartOfTheSamplesAsTheyAre();
};

void TestChartView::cursorReadsTheSampleUnderIt_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("sample"); // -1: none
    QTest::newRow("no samples") << 0 << 10 << -1;
    QTest::newRow("two, the first's columns") << 2 << 164 << 0;
    // Two samples share 330 columns, 165 each, so column 165 is the first of sample 1.
    QTest::newRow("two, the second's first column") << 2 << 165 << 1;
    QTest::newRow("left of the chart") << 2 << -1 << -1;
    // With i * 330 / 1000 rounded down, samples 0 to 3 all fall in column 0, and the last of them
    // is expected.
    QTest::newRow("compressed, the first column") << 1000 << 0 << 3;
    QTest::newRow("compressed, the newest at the right edge") << 1000 << 329 << 999;
    QTest::newRow("compressed, left of the chart") << 1000 << -20 << -1;
}

void TestChartView::cursorReadsTheSampleUnderIt()
{
    QFETCH(int, count);
    QFETCH(int, x);
    QFETCH(int, sample);
    SampleList samples;
    // The red value wraps after 255, which does no harm because the index is compared, not the
    // colour.
    for (int i = 0; i < count; ++i)
        samples.Append({std::uint8_t(i), 0, 0});
    Bitmap target(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    ChartView view(samples, target, cache, {330, 300});
    view.MouseMoved(x);
    // The position is kept as given even off the chart, where only the sample is absent.
    QCOMPARE(view.CursorX(), x);
    QCOMPARE(view.CursorSample(), sample < 0 ? std::nullopt : std::optional<std::int64_t>(sample));
}

void TestChartView::drawsTheChartOfTheSamplesAsTheyAre()
{
    SampleList samples;
    Bitmap target(PixelFormat::Rgb32), expected(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()}, expectedCache{DefaultFont()};
    ChartView view(samples, target, cache, {330, 300});
    view.MouseMoved(100);
    samples.Append({10, 200, 30});
    samples.Append({250, 20, 90});
    view.Render(); // the samples appended since, the cursor where it was
    Canvas canvas(expected, expectedCache);
    RenderChart(canvas, 330, 300, samples, 100);
    QVERIFY(SamePixels(target, expected));
    // No `Render` call follows, so the move itself must redraw the target.
    view.MouseMoved(200);
    RenderChart(canvas, 330, 300, samples, 200);
    QVERIFY(SamePixels(target, expected));
}

QTEST_MAIN(TestChartView)
#include "tst_chart_view.moc"
