// The numbers the chart derives from the samples.
#include "chart/ChartStatistics.h"
#include "chart/SampleList.h"

#include <QTest>

#include <optional>

using namespace vireska;

// Lets the optional travel in a QVariant, as the data rows need, and has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestChartStatistics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void brightnessRounds_data();
    void brightnessRounds();
    void averagesRoundPerChannel_data();
    void averagesRoundPerChannel();
    void averagesSurviveSumsBeyond32Bits();
    void chartStepDividesTheWidth_data();
    void chartStepDividesTheWidth();
    void cursorIndexPicksTheSampleUnderTheMouse_data();
    void cursorIndexPicksTheSampleUnderTheMouse();
    void samplesOnlyGrowInOrder();
    void rangeMinMaxMatchesEverySample_data();
    void rangeMinMaxMatchesEverySample();
};

// A sum of three channels divided by 3 ends in .33 or .67 or is whole, never in a half, so these
// rows need no rule for ties.
void TestChartStatistics::brightnessRounds_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("brightness");
    QTest::newRow("254.67 rounds up") << 255 << 255 << 254 << 255;
    QTest::newRow("1.33 rounds down") << 1 << 1 << 2 << 1;
    QTest::newRow("1.67 rounds up") << 1 << 2 << 2 << 2;
    QTest::newRow("black") << 0 << 0 << 0 << 0;
    QTest::newRow("white") << 255 << 255 << 255 << 255;
    QTest::newRow("two samples' first") << 10 << 20 << 30 << 20;
}

void TestChartStatistics::brightnessRounds()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(int, brightness);
    QCOMPARE(Brightness({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)}), brightness);
}

// Blue is rounded, with halves going to the even number, while red and green drop their fraction.
void TestChartStatistics::averagesRoundPerChannel_data()
{
    QTest::addColumn<QList<int>>("values"); // r, g, b of each sample in turn
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::newRow("blue 1.5 to even 2, red and green truncate")
        << QList<int>{1, 1, 1, 2, 2, 2} << 1 << 1 << 2;
    // This row tells rounding to even from rounding halves up: blue's 5 / 2 = 2.5 must give 2. The
    // 1.5 above gives 2 either way.
    QTest::newRow("blue 2.5 to even 2") << QList<int>{0, 0, 2, 0, 0, 3} << 0 << 0 << 2;
    QTest::newRow("blue 2.67 up") << QList<int>{0, 0, 2, 0, 0, 3, 0, 0, 3} << 0 << 0 << 3;
    QTest::newRow("red 1.67 truncated") << QList<int>{1, 0, 0, 2, 0, 0, 2, 0, 0} << 1 << 0 << 0;
    QTest::newRow("one sample") << QList<int>{100, 150, 200} << 100 << 150 << 200;
    QTest::newRow("two samples") << QList<int>{10, 20, 30, 30, 40, 50} << 20 << 30 << 40;
}

void TestChartStatistics::averagesRoundPerChannel()
{
    QFETCH(QList<int>, values);
    SampleList samples;
    // Takes the values three at a time; an incomplete group at the end would be left out.
    for (qsizetype i = 0; i + 2 < values.size(); i += 3)
        samples.Append(
            {std::uint8_t(values[i]), std::uint8_t(values[i + 1]), std::uint8_t(values[i + 2])});
    const ChannelAverages avg = ComputeChannelAverages(samples);
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(avg.R, "r");
    QTEST(avg.G, "g");
    QTEST(avg.B, "b");
}

void TestChartStatistics::averagesSurviveSumsBeyond32Bits()
{
    // 9 million samples of 255 sum to 2.3e9, past what 32 bits hold.
    SampleList samples;
    // Even the smallest channel, 253, sums to 2,277,000,000, above the largest signed 32-bit
    // number, 2,147,483,647.
    for (int i = 0; i < 9'000'000; ++i)
        samples.Append({255, 254, 253});
    // The outer parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    QCOMPARE(ComputeChannelAverages(samples), (ChannelAverages{255, 254, 253}));
}

void TestChartStatistics::chartStepDividesTheWidth_data()
{
    // The step is 330 divided by the count with the rest dropped: 4 samples give 82, and 331 give
    // 0.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::newRow("1") << 1 << 330;
    QTest::newRow("2") << 2 << 165;
    QTest::newRow("4") << 4 << 82;
    QTest::newRow("330") << 330 << 1;
    QTest::newRow("331") << 331 << 0;
}

void TestChartStatistics::chartStepDividesTheWidth()
{
    QFETCH(int, count);
    QFETCH(int, step);
    const ChartLayout layout(330, count);
    QCOMPARE(layout.ChartStep(), step);
    QCOMPARE(layout.Compressed(), count > 330);
    QCOMPARE(layout.X(0), 0);
    // With a step of 0, positions come from the sample's share of the width: the last of 331
    // stands at 330 * 330 / 331 = 329, the last column. Otherwise they are multiples of the step,
    // so the last of 4 stands at 246.
    QCOMPARE(layout.X(count - 1),
             count > 330 ? int((count - 1) * 330LL / count) : step * (count - 1));
}

void TestChartStatistics::cursorIndexPicksTheSampleUnderTheMouse_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("cursorX");
    QTest::addColumn<std::optional<qint64>>("index");
    const std::optional<qint64> none;
    QTest::newRow("no samples") << qint64(0) << 10 << none;
    QTest::newRow("one sample, left") << qint64(1) << 0 << std::optional<qint64>(0);
    QTest::newRow("one sample, right") << qint64(1) << 329 << std::optional<qint64>(0);
    QTest::newRow("one sample, past the chart") << qint64(1) << 330 << none;
    QTest::newRow("two samples at 170") << qint64(2) << 170 << std::optional<qint64>(1);
    QTest::newRow("four samples at 327") << qint64(4) << 327 << std::optional<qint64>(3);
    // Four samples take 82 pixels each, so 327 / 82 still gives sample 3, while 328 is where a
    // fifth would begin.
    QTest::newRow("four samples at 328") << qint64(4) << 328 << none;
    QTest::newRow("dragged far to the left") << qint64(4) << -100 << none;
    // Samples 0 and 1 both fall on column 0, and the newer one is picked.
    QTest::newRow("331 samples at 0") << qint64(331) << 0 << std::optional<qint64>(1);
    QTest::newRow("331 samples at 329, the newest")
        << qint64(331) << 329 << std::optional<qint64>(330);
    QTest::newRow("331 samples at 330") << qint64(331) << 330 << none;
    QTest::newRow("331 samples at -1") << qint64(331) << -1 << none;
    // The last sample in the column again: 503030 * 330 / 1000000 is 165, and 503031 would already
    // be in column 166.
    QTest::newRow("a million at 165") << qint64(1000000) << 165 << std::optional<qint64>(503030);
    // Integer division rounds towards zero, so -1 / 330 is 0 and would pick the first sample;
    // positions left of the chart need a check of their own. The same goes for -81 / 82 in the
    // next row.
    QTest::newRow("one sample, just left of the chart") << qint64(1) << -1 << none;
    QTest::newRow("four samples, a step less one left") << qint64(4) << -81 << none;
}

void TestChartStatistics::cursorIndexPicksTheSampleUnderTheMouse()
{
    QFETCH(qint64, count);
    QFETCH(int, cursorX);
    QFETCH(std::optional<qint64>, index);
    const std::optional<std::int64_t> got = ChartLayout(330, count).CursorIndex(cursorX);
    // Whether there is an index is compared first, so got is read below only when it holds one.
    QCOMPARE(got.has_value(), index.has_value());
    if (index)
        QCOMPARE(qint64(*got), *index);
}

void TestChartStatistics::samplesOnlyGrowInOrder()
{
    SampleList samples;
    QVERIFY(samples.Empty());
    samples.Append({1, 2, 3});
    samples.Append({4, 5, 6});
    QCOMPARE(samples.Count(), 2);
    QCOMPARE(samples[0], (Color{1, 2, 3}));
    QCOMPARE(samples[1], (Color{4, 5, 6}));
}

// The rows are laid around blocks of 64 samples, with the end left out: 3 to 60 stays inside the
// first, 60 to 70 crosses into the second, and 1 to 999 has partial blocks at both ends with whole
// ones between.
void TestChartStatistics::rangeMinMaxMatchesEverySample_data()
{
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::newRow("one sample") << 5 << 6;
    QTest::newRow("inside one block") << 3 << 60;
    QTest::newRow("one whole block") << 64 << 128;
    QTest::newRow("across one boundary") << 60 << 70;
    QTest::newRow("across many blocks") << 1 << 999;
    QTest::newRow("up to the last sample") << 900 << 1000;
}

void TestChartStatistics::rangeMinMaxMatchesEverySample()
{
    QFETCH(int, begin);
    QFETCH(int, end);
    SampleList samples;
    // A fixed seed gives the same samples on every run. The unsigned product wraps around by
    // definition, and the low byte goes unused because the low bits of such a sequence repeat
    // soonest.
    std::uint32_t seed = 99;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        samples.Append(
            {std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8)});
    }
    for (int c = 0; c < kChannelCount; ++c) {
        // The plain search over each sample starts from the opposite extremes, so the first sample
        // already replaces both.
        int lo = 255, hi = 0;
        for (int i = begin; i < end; ++i) {
            lo = std::min(lo, ChannelValue(samples[i], Channel(c)));
            hi = std::max(hi, ChannelValue(samples[i], Channel(c)));
        }
        const SampleList::Range got = samples.MinMax(Channel(c), begin, end);
        QCOMPARE(got.lo, lo);
        QCOMPARE(got.hi, hi);
    }
}

QTEST_APPLESS_MAIN(TestChartStatistics)
#include "tst_chart_statistics.moc"
