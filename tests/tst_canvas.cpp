// Pixel-exact checks of the drawing surface on small bitmaps.
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "picture/Color.h"
#include "readout/DefaultFont.h"
#include "tests/TestPrinters.h"

#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <limits>
#include <set>
#include <utility>
#include <vector>

using namespace vireska;

namespace {

// The three colours differ from one another in every channel, and no colour repeats a value among
// its own channels, so swapped or mixed-up channels show as a mismatch.
constexpr Color kBackground{1, 2, 3};
constexpr Color kPen{200, 10, 20};
constexpr Color kBrush{30, 40, 250};

using PixelSet = std::set<std::pair<int, int>>;

constexpr Pen kSolid{kPen, PenStyle::Solid};

// One drawing pass on a bitmap of its own, cleared to the background.
struct Surface {
    Surface(int w, int h, PixelFormat format = PixelFormat::Rgb32) : bmp(format), c(bmp, cache)
    {
        // The canvas already refers to the bitmap when its size is set; the size has to come
        // before the fill, which otherwise has no pixels to clear.
        bmp.SetSize(w, h);
        c.FillRect(0, 0, w, h, kBackground);
    }
    // Members are made in the order of their declaration, whatever the constructor's list says.
    // The canvas is given both the bitmap and the cache, so it must stay last; it is then also the
    // first to be destroyed.
    Bitmap bmp;
    CanvasCache cache{DefaultFont()};
    Canvas c;
};

// Positions are pairs of x and y, in that order. Each goes in once, so the set's size is the
// number of pixels of that colour.
PixelSet PixelsOf(const Bitmap& bmp, Color c)
{
    PixelSet out;
    for (int y = 0; y < bmp.StoredHeight(); ++y)
        for (int x = 0; x < bmp.StoredWidth(); ++x)
            if (bmp.Pixel(x, y) == c)
                out.insert({x, y});
    return out;
}

// A pixel painted in the background colour cannot be told from an untouched one and is not
// reported.
PixelSet Changed(const Bitmap& bmp)
{
    PixelSet out;
    for (int y = 0; y < bmp.StoredHeight(); ++y)
        for (int x = 0; x < bmp.StoredWidth(); ++x)
            if (!(bmp.Pixel(x, y) == kBackground))
                out.insert({x, y});
    return out;
}

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillRectCoversHalfOpenBox_data();
    void fillRectCoversHalfOpenBox();
    void lineLeavesOutEndPixel_data();
    void lineLeavesOutEndPixel();
    void polylineHasNoGaps();
    void rectangleOutlinesAndFills_data();
    void rectangleOutlinesAndFills();
    void ellipseStaysInsideItsBox();
    void dashedLineKeepsWhatIsUnderItsGaps_data();
    void dashedLineKeepsWhatIsUnderItsGaps();
    void eachCallBringsItsOwnPen();
    void textIsBlackOnAnOpaqueBox();
    void drawCopiesUnscaled_data();
    void drawCopiesUnscaled();
    void farCoordinatesWriteNothing_data();
    void farCoordinatesWriteNothing();
    void hugeLineIsClippedToTheVisibleDiagonal();
    void workingPictureFormatKeepsTrueColors();
};

void TestCanvas::fillRectCoversHalfOpenBox_data()
{
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");
    QTest::newRow("inside") << 2 << 3 << 7 << 5;
    QTest::newRow("single pixel") << 4 << 4 << 5 << 5;
    // Five rows high but with x1 equal to x2, so it holds no column and nothing may be painted.
    QTest::newRow("empty") << 4 << 4 << 4 << 9;
    QTest::newRow("clipped at all sides") << -3 << -2 << 40 << 50;
    QTest::newRow("whole bitmap") << 0 << 0 << 12 << 10;
}

void TestCanvas::fillRectCoversHalfOpenBox()
{
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(int, x2);
    QFETCH(int, y2);
    Surface s(12, 10);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    c.FillRect(x1, y1, x2, y2, kBrush);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The box includes x1 and y1 and leaves out x2 and y2: 2, 3, 7, 5 covers columns 2 to
            // 6 of rows 3 and 4, ten pixels. Comparing with this flag checks both that those are
            // painted and that the others are not.
            const bool inside = x >= x1 && x < x2 && y >= y1 && y < y2;
            QCOMPARE(bmp.Pixel(x, y) == kBrush, inside);
        }
}

void TestCanvas::lineLeavesOutEndPixel_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // Several lines come in both directions, because the start is drawn and the end is not: from 2
    // to 15 covers 2 to 14, and from 15 to 2 covers 15 to 3.
    QTest::newRow("horizontal right") << QPoint(2, 5) << QPoint(15, 5);
    QTest::newRow("horizontal left") << QPoint(15, 5) << QPoint(2, 5);
    QTest::newRow("vertical down") << QPoint(4, 1) << QPoint(4, 18);
    QTest::newRow("vertical up") << QPoint(4, 18) << QPoint(4, 1);
    QTest::newRow("diagonal") << QPoint(1, 1) << QPoint(14, 14);
    QTest::newRow("shallow right down") << QPoint(0, 2) << QPoint(19, 7);
    QTest::newRow("shallow left up") << QPoint(19, 7) << QPoint(0, 2);
    QTest::newRow("shallow right up") << QPoint(0, 9) << QPoint(19, 3);
    QTest::newRow("steep down right") << QPoint(3, 0) << QPoint(8, 19);
    QTest::newRow("steep up left") << QPoint(8, 19) << QPoint(3, 0);
    QTest::newRow("steep down left") << QPoint(12, 0) << QPoint(5, 17);
    // The shortest line that draws anything here: one step, so only 6,6 is set.
    QTest::newRow("one pixel") << QPoint(6, 6) << QPoint(7, 7);
}

void TestCanvas::lineLeavesOutEndPixel()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    Surface s(20, 20);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    c.DrawLine(from.x(), from.y(), to.x(), to.y(), kSolid);

    const PixelSet drawn = PixelsOf(bmp, kPen);
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    // The longer of the two distances gives the number of pixels: from 0,2 to 19,7 it is 19 across
    // and 5 down, so 19 pixels, the end left out.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    QCOMPARE(int(drawn.size()), steps);
    QVERIFY(drawn.count({from.x(), from.y()}));
    QVERIFY(!drawn.count({to.x(), to.y()}));
    // One pixel per step along the major axis, each within half a pixel of the ideal line.
    for (auto [x, y] : drawn) {
        // The cross product is the pixel's distance from the ideal line along the minor axis,
        // times the number of steps. On the line from 0,2 to 19,7 the pixel 10,5 gives 10 * 5 - 3
        // * 19 = -7, and 7 is within half of 19.
        const double cross = double(x - from.x()) * dy - double(y - from.y()) * dx;
        QVERIFY2(std::abs(cross) <= 0.5 * steps + 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
}

void TestCanvas::polylineHasNoGaps()
{
    Surface s(30, 30);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    const QPoint pts[] = {{1, 1}, {20, 4}, {22, 25}, {3, 28}, {10, 10}};
    // Each inner point is the left-out end of one segment and the drawn start of the next, which
    // is what closes the joints.
    for (std::size_t i = 1; i < std::size(pts); ++i)
        c.DrawLine(pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y(), kSolid);
    const PixelSet drawn = PixelsOf(bmp, kPen);
    // The last point is not asked for, as no segment starts there.
    for (std::size_t i = 0; i + 1 < std::size(pts); ++i)
        QVERIFY(drawn.count({pts[i].x(), pts[i].y()}));
    // Walk from the start: every drawn pixel is reachable through 8-neighbours.
    PixelSet seen{{1, 1}};
    // The pixels still to be looked around. A pixel is added only when insert finds it new in
    // seen, so each is handled once and the walk ends.
    std::vector<std::pair<int, int>> todo{{1, 1}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        for (int ny = y - 1; ny <= y + 1; ++ny)
            for (int nx = x - 1; nx <= x + 1; ++nx)
                if (drawn.count({nx, ny}) && seen.insert({nx, ny}).second)
                    todo.push_back({nx, ny});
    }
    // Only drawn pixels get into seen, so equal sizes mean that the walk reached all of them.
    QCOMPARE(seen.size(), drawn.size());
}

void TestCanvas::rectangleOutlinesAndFills_data()
{
    QTest::addColumn<QRect>("box"); // x1, y1 and x2, y2 as left/top and right+1/bottom+1
    // A QRect made from two points includes both, so this box is 8 by 5 pixels, with x2 at 10 and
    // y2 at 8.
    QTest::newRow("ordinary") << QRect(QPoint(2, 3), QPoint(9, 7));
    // Two columns wide, so every pixel belongs to the outline and no brush colour may appear.
    QTest::newRow("thin") << QRect(QPoint(4, 2), QPoint(5, 9));
    // The left and top sides lie outside the bitmap. The outline must not be moved to the bitmap's
    // border, so 0,0 is filled with the brush.
    QTest::newRow("clipped") << QRect(QPoint(-3, -3), QPoint(5, 4));
}

void TestCanvas::rectangleOutlinesAndFills()
{
    QFETCH(QRect, box);
    const int x1 = box.left(), y1 = box.top(), x2 = box.right() + 1, y2 = box.bottom() + 1;
    Surface s(12, 12);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    c.DrawRectangle(x1, y1, x2, y2, kSolid, kBrush);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool in = x >= x1 && x < x2 && y >= y1 && y < y2;
            const bool edge = in && (x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1);
            const Color want = edge ? kPen : in ? kBrush : kBackground;
            QVERIFY2(bmp.Pixel(x, y) == want, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
}

void TestCanvas::ellipseStaysInsideItsBox()
{
    Surface s(330, 300);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    // The box is half-open like the others: columns 162 to 167 and rows 267 to 272, six by six
    // pixels.
    c.DrawEllipse(162, 267, 168, 273, kSolid, kBrush);
    const PixelSet changed = Changed(bmp);
    QVERIFY(!changed.empty());
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    // Mirroring takes column x to 162 + 167 - x, so 162 goes to 167 and 164 to 165; rows do the
    // same with 267 and 272.
    for (auto [x, y] : changed) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        // Round: the box's corners stay untouched, and the shape is symmetric.
        QVERIFY(changed.count({162 + 167 - x, y}));
        QVERIFY(changed.count({x, 267 + 272 - y}));
    }
    QCOMPARE(minX, 162);
    QCOMPARE(maxX, 167);
    QCOMPARE(minY, 267);
    QCOMPARE(maxY, 272);
    // With the symmetry checked above, one untouched corner stands for all four.
    QVERIFY(!changed.count({162, 267}));
    QCOMPARE(bmp.Pixel(164, 269), kBrush);
    QCOMPARE(bmp.Pixel(165, 270), kBrush);
    QCOMPARE(bmp.Pixel(162, 270), kPen);
    QCOMPARE(bmp.Pixel(165, 267), kPen);
    // Every brush pixel is enclosed by pen or brush pixels.
    for (auto [x, y] : PixelsOf(bmp, kBrush))
        for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
            QVERIFY(changed.count({nx, ny}));
}

void TestCanvas::dashedLineKeepsWhatIsUnderItsGaps_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("horizontal") << false;
    QTest::newRow("vertical") << true;
}

void TestCanvas::dashedLineKeepsWhatIsUnderItsGaps()
{
    QFETCH(bool, vertical);
    Surface s(80, 80);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    const Pen dashed{kPen, PenStyle::Dash};
    if (vertical)
        c.DrawLine(5, 0, 5, 80, dashed);
    else
        c.DrawLine(0, 5, 80, 5, dashed);
    for (int i = 0; i < 80; ++i) {
        const Color got = vertical ? bmp.Pixel(5, i) : bmp.Pixel(i, 5);
        // The pattern repeats every 24 pixels, 18 of pen and then 6 of gap: 0 to 17 are drawn, 18
        // to 23 keep the background, and 24 starts the next dash. The line ends at 80, one past
        // the bitmap, so its left-out end pixel hides nothing and 79 is still checked.
        QCOMPARE(got, i % 24 < 18 ? kPen : kBackground);
    }
}

void TestCanvas::eachCallBringsItsOwnPen()
{
    Surface s(10, 10);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    c.DrawLine(1, 1, 5, 1, kSolid);
    // The first line leaves out 5,1, so that pixel has to come from this one.
    c.DrawLine(5, 1, 5, 6, {kGreen, PenStyle::Solid}); // from the previous end, in green
    QCOMPARE(bmp.Pixel(4, 1), kPen);
    QCOMPARE(bmp.Pixel(5, 1), kGreen);
    QCOMPARE(bmp.Pixel(5, 5), kGreen);
    QCOMPARE(bmp.Pixel(5, 6), kBackground);
    c.FillRect(8, 8, 9, 9, kBrush);
    QCOMPARE(bmp.Pixel(8, 8), kBrush);
}

void TestCanvas::textIsBlackOnAnOpaqueBox()
{
    Surface s(120, 60);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    // The colour passed is that of the box behind the text; the letters themselves come out black.
    // The string also has a letter outside ASCII.
    c.DrawText(10, 20, QStringLiteral("R-śr: 100"), kWhite);
    const PixelSet changed = Changed(bmp);
    QVERIFY(!changed.empty());
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (auto [x, y] : changed) {
        const Color p = bmp.Pixel(x, y);
        // Nothing between black and white is allowed, so the letters have to be drawn without
        // smoothed edges.
        QVERIFY(p == kWhite || p == kBlack);
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    // The position given is the top left corner of the box, not the baseline of the text.
    QCOMPARE(minX, 10);
    QCOMPARE(minY, 20);
    // The height may be anything from 9 to 17 rows and is not tied to one exact value.
    QVERIFY(maxY - minY >= 8 && maxY - minY <= 16);
    const PixelSet black = PixelsOf(bmp, kBlack);
    // An empty box would pass the checks on colours and bounds, so some ink is asked for as well.
    QVERIFY(black.size() > 20);
    // The box is a full rectangle: everything inside its bounds was painted.
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            QVERIFY(changed.count({x, y}));
}

void TestCanvas::drawCopiesUnscaled_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("origin") << QPoint(0, 0);
    QTest::newRow("positive") << QPoint(3, 2);
    // The source's first two columns and first row fall outside, so its pixel 2,1 lands on 0,0.
    QTest::newRow("negative") << QPoint(-2, -1);
    // Only two by two pixels of the source still fit on the 10 by 9 surface.
    QTest::newRow("past the right edge") << QPoint(8, 7);
}

void TestCanvas::drawCopiesUnscaled()
{
    QFETCH(QPoint, at);
    Bitmap src(PixelFormat::Bgr24);
    src.SetSize(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Blue encodes the column and green the row, so a copy that is shifted, mirrored or
            // upside down gives wrong colours. The source has three bytes per pixel and the
            // surface uses another format, so the copy also has to convert.
            std::uint8_t* p = src.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(10 * x), p[1] = std::uint8_t(100 + y), p[2] = 7; // b, g, r
        }
    Surface s(10, 9);
    Bitmap& dst = s.bmp;
    Canvas& c = s.c;
    c.Draw(at.x(), at.y(), src);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            // Goes back from the surface to the source: drawn at 3,2, the surface pixel 4,3 comes
            // from source pixel 1,1 and must be red 7, green 101, blue 10.
            const int sx = x - at.x(), sy = y - at.y();
            const bool in = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
            const Color want =
                in ? Color{7, std::uint8_t(100 + sy), std::uint8_t(10 * sx)} : kBackground;
            QCOMPARE(dst.Pixel(x, y), want);
        }
}

void TestCanvas::farCoordinatesWriteNothing_data()
{
    QTest::addColumn<int>("far");
    QTest::newRow("+1e6") << 1000000;
    QTest::newRow("-1e6") << -1000000;
    // At the ends of int, sums such as the position plus a width, or a negated coordinate, no
    // longer fit. Clipping must come out right there too.
    QTest::newRow("int max") << std::numeric_limits<int>::max();
    QTest::newRow("int min") << std::numeric_limits<int>::min();
}

void TestCanvas::farCoordinatesWriteNothing()
{
    QFETCH(int, far);
    Bitmap src(PixelFormat::Bgr24);
    src.SetSize(3, 3);
    Surface s(16, 16);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    c.FillRect(far, far, far / 2 + (far > 0 ? 100 : -100), far, kBrush);
    // The rows are visible ones, but the box has no width and lies far to the side.
    c.FillRect(far, 0, far, 16, kBrush);
    c.DrawLine(far, far, far, 5, kSolid);
    c.DrawLine(far, 5, far / 2, far, kSolid);
    // The 50 is taken towards zero, so the test's own arithmetic does not overflow at either end
    // of int.
    c.DrawEllipse(far, far, far - (far > 0 ? 50 : -50), far - (far > 0 ? 50 : -50), kSolid, kBrush);
    c.DrawRectangle(far, far, far / 3, far, kSolid, kBrush);
    c.DrawText(far, far, QStringLiteral("Jas: 255"), kBrush);
    c.Draw(far, far, src);
    // Far away in x only: rows 0 to 2 are on the surface, so the copy has to be rejected by its
    // columns.
    c.Draw(far, 0, src);
    QVERIFY(Changed(bmp).empty());
}

void TestCanvas::hugeLineIsClippedToTheVisibleDiagonal()
{
    Surface s(16, 16);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    // Both distances are 2,000,000, so the line passes through the points where x equals y. Of two
    // million steps, just 16 fall on the bitmap, and clipping must not shift them.
    c.DrawLine(-1000000, -1000000, 1000000, 1000000, kSolid);
    const PixelSet drawn = PixelsOf(bmp, kPen);
    QCOMPARE(int(drawn.size()), 16);
    for (int i = 0; i < 16; ++i)
        QVERIFY(drawn.count({i, i}));
}

void TestCanvas::workingPictureFormatKeepsTrueColors()
{
    Surface s(5, 4, PixelFormat::Bgr24);
    Bitmap& bmp = s.bmp;
    Canvas& c = s.c;
    c.FillRect(1, 1, 3, 3, kBrush);
    QCOMPARE(bmp.Pixel(1, 1), kBrush);
    QCOMPARE(bmp.Pixel(0, 0), kBackground);
    // Pixel 2,2 is the last one inside the filled box. Its bytes are read directly, blue first, to
    // check the order in memory that Pixel would hide.
    const std::uint8_t* p = bmp.ScanLine(2) + 3 * 2;
    QCOMPARE(int(p[0]), int(kBrush.b));
    QCOMPARE(int(p[1]), int(kBrush.g));
    QCOMPARE(int(p[2]), int(kBrush.r));
}

// Makes the application object before the tests run, which Qt's own font and text classes depend
// on.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
