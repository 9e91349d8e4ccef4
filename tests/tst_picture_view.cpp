// The picture view with its sampling gestures, on small bitmaps.
#include "chart/SampleList.h"
#include "graphics/BitmapImage.h"
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"
#include "tests/TestPrinters.h"
#include "tests/TextCheck.h"
#include "view/PictureView.h"

#include <QGuiApplication>
#include <QTest>

#include <memory>
#include <optional>

using namespace vireska;

namespace {

// Width handed to every view under test. The readout box hangs from it: its outline is at PW - 60
// = 270, so checks on bare picture or background stay left of that column.
constexpr int PW = 330;
constexpr Color kBackground{80, 80, 115};

// Neighbouring pixels differ in colour, so a result that is off by one pixel fails. The pattern
// repeats every 256 pixels in either direction; (300, 320) gives (44, 64, 116), the same as (44,
// 64).
Color PictureColor(int x, int y)
{
    return {std::uint8_t(x % 256), std::uint8_t(y % 256), std::uint8_t((x * 7 + y) % 256)};
}

std::unique_ptr<Bitmap> MakePicture(int w, int h)
{
    auto p = std::make_unique<Bitmap>(PixelFormat::Bgr24);
    // The size must be set before ScanLine is used, as it gives the rows their storage.
    p->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = PictureColor(x, y);
            // Three bytes per pixel with blue first, so the channels are written in reverse of
            // red, green, blue.
            std::uint8_t* px = p->ScanLine(y) + 3 * x;
            px[0] = c.b, px[1] = c.g, px[2] = c.r;
        }
    return p;
}

// Reports that go nowhere.
PictureView::Reports Quiet()
{
    // In order: a sampled colour, a redraw request, and the offset a drawing showed.
    return {[](Color) {}, [] {}, [](QPoint) {}};
}

// A view as a load leaves it: the picture's size, only 330 x 300 stored.
struct View {
    // The callbacks capture this, so a View has to stay where it was built. Members are
    // initialised in the order of their declaration: bitmap, cache and the counters exist before
    // view, and view before the state reference taken from it.
    explicit View(int w = 400, int h = 350)
        : picture(MakePicture(w, h)), bitmap(PixelFormat::Rgb32, PW, 300),
          view(bitmap, cache, PW,
               {[this](Color c) { samples.Append(c); }, [this] { ++redraws; },
                [this](QPoint offset) { shown = offset; }}),
          state(view.State())
    {
        view.SetPicture(picture.get());
        bitmap.SetSize(w, h);
        // Puts the picture into the bitmap by hand, since no view has drawn yet; shown is still
        // empty at this point.
        Canvas(bitmap, cache).Draw(0, 0, *picture);
    }
    void Move(Qt::MouseButtons buttons, int x, int y) { view.MouseMoved(buttons, x, y); }
    void Press(Qt::MouseButtons buttons, int x, int y) { view.MousePressed(buttons, x, y); }
    std::unique_ptr<Bitmap> picture;
    Bitmap bitmap;
    CanvasCache cache{DefaultFont()};
    std::optional<QPoint> shown; // the offset the last drawing showed
    SampleList samples;
    int redraws = 0;
    PictureView view;
    // Refers to the view's own state, so tests can both read it and set up an offset or a pending
    // line without mouse events.
    ViewState& state;
};

constexpr Qt::MouseButtons kNoButton = Qt::NoButton;
constexpr Qt::MouseButtons kLeft = Qt::LeftButton;
constexpr Qt::MouseButtons kRight = Qt::RightButton;
constexpr Qt::MouseButtons kMiddle = Qt::MiddleButton;

} // namespace

// QTest runs each private slot as a test. A slot with the same name plus _data is called first to
// supply the rows, so such a pair must be renamed together.
class TestPictureView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noPictureIgnoresTheMouse();
    void justLoadedShowsTheTopLeftPixel();
    void rightDragMovesThePicture_data();
    void rightDragMovesThePicture();
    void uncoveredViewShowsTheBackground();
    void narrowPictureHidesTheReadout();
    void pendingLineFollowsTheMouseAndThePicture();
    void movesOffThePictureChangeNothing();
    void readoutBrightnessTruncates();
    void partlyCoveredReadoutIsTheFullBoxCut_data();
    void partlyCoveredReadoutIsTheFullBoxCut();

    void leftClickSamplesThePixel();
    void middleClicksSampleASegment_data();
    void middleClicksSampleASegment();
    void middleClickOffThePictureKeepsTheGesture();
    void leftAndMiddleTogether();
    void lineStartStaysOnItsPixelWhileDragging();
    void clicksWithoutAPictureDoNothing();
};

void TestPictureView::noPictureIgnoresTheMouse()
{
    View v;
    // copy() makes a deep copy, so later drawing into the bitmap can't alter the image compared
    // against.
    const QImage before = ImageOf(v.bitmap).copy();
    std::optional<QPoint> shown;
    PictureView none(v.bitmap, v.cache, PW,
                     {[](Color) {}, [] {}, [&](QPoint offset) { shown = offset; }});
    none.MouseMoved(kRight, 10, 10);
    none.Render();
    QVERIFY(none.State() == ViewState{});
    QVERIFY(!shown);
    QCOMPARE(ImageOf(v.bitmap), before);
    const Bitmap emptyPicture;
    // A picture that is set but has no size must behave like none at all. QFAIL returns from the
    // lambda only, yet the failure is recorded for the test.
    PictureView empty(v.bitmap, v.cache, PW,
                      {[](Color) {}, [] {}, [](QPoint) { QFAIL("offset shown"); }});
    empty.SetPicture(&emptyPicture);
    empty.MouseMoved(kNoButton, 0, 0);
    empty.Render();
    QVERIFY(empty.State() == ViewState{});
}

void TestPictureView::justLoadedShowsTheTopLeftPixel()
{
    View v;
    // No mouse move comes first, so the readout uses the initial position (0, 0). The picture's
    // colour there is black, and all four text lines read 0.
    v.view.Render();
    QCOMPARE(v.bitmap.Pixel(5, 150), PictureColor(5, 150));
    QCOMPARE(v.bitmap.Pixel(PW - 60, 105), kBlack); // the box's outline
    QCOMPARE(v.bitmap.Pixel(PW - 55, 105), kWhite);
    QCOMPARE(v.bitmap.Pixel(PW - 30, 90), PictureColor(0, 0)); // the swatch
    QCOMPARE(v.bitmap.Pixel(PW - 50, 80), kBlack);
    const Color c = PictureColor(0, 0);
    QVERIFY(ShowsText(v.bitmap, PW - 50, 10, QStringLiteral("R: %1").arg(c.r), PW));
    QVERIFY(ShowsText(v.bitmap, PW - 50, 25, QStringLiteral("G: %1").arg(c.g), PW));
    QVERIFY(ShowsText(v.bitmap, PW - 50, 40, QStringLiteral("B: %1").arg(c.b), PW));
    QVERIFY(
        ShowsText(v.bitmap, PW - 50, 55, QStringLiteral("Jas: %1").arg((c.r + c.g + c.b) / 3), PW));
    QCOMPARE(v.shown, QPoint(0, 0));
    QCOMPARE(v.state.LastMousePos, QPoint(0, 0));
}

void TestPictureView::rightDragMovesThePicture_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("right and up") << QPoint(100, 100) << QPoint(110, 95);
    QTest::newRow("left and down") << QPoint(200, 100) << QPoint(150, 130);
}

void TestPictureView::rightDragMovesThePicture()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    View v;
    // A move without a button sets the position the drag is measured from. For the first row the
    // drag then gives (110, 95) - (100, 100) = (10, -5).
    v.Move(kNoButton, from.x(), from.y());
    v.Move(kRight, to.x(), to.y());
    const QPoint offset = to - from;
    QCOMPARE(v.state.ViewOffset, offset);
    QCOMPARE(v.shown, offset);
    // The pixel under the mouse is the one that was under it before.
    QCOMPARE(v.bitmap.Pixel(to.x(), to.y()), PictureColor(from.x(), from.y()));
    QCOMPARE(v.state.LastMousePos, to);
    // Moving without the button reads, but does not drag.
    v.Move(kNoButton, to.x() + 3, to.y());
    QCOMPARE(v.state.ViewOffset, offset);
}

void TestPictureView::uncoveredViewShowsTheBackground()
{
    View v;
    v.Move(kNoButton, 300, 250);
    v.Move(kRight, 100, 50); // offset (-200, -200): the lower right parts come into view
    QCOMPARE(v.state.ViewOffset, QPoint(-200, -200));
    QCOMPARE(v.shown->x(), -200);
    QCOMPARE(v.bitmap.Pixel(100, 120), PictureColor(300, 320));
    // View (250, 200) maps to picture (450, 400), outside 400 x 350 both ways; (10, 160) maps to
    // (210, 360), outside only at the bottom.
    QCOMPARE(v.bitmap.Pixel(250, 200), kBackground);
    QCOMPARE(v.bitmap.Pixel(10, 160), kBackground);
}

void TestPictureView::narrowPictureHidesTheReadout()
{
    View v(200, 120);
    v.Move(kNoButton, 50, 50);
    QCOMPARE(v.bitmap.Width(), 200);
    QCOMPARE(v.bitmap.StoredWidth(), 200); // the box from x = 270 lies beyond the bitmap
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            QCOMPARE(v.bitmap.Pixel(x, y), PictureColor(x, y));
    QCOMPARE(v.shown->x(), 0);
}

void TestPictureView::pendingLineFollowsTheMouseAndThePicture()
{
    View v;
    // Setting the start makes a line pending, as a first middle click would. It is held in picture
    // coordinates, which is why it moves along when the picture is dragged.
    v.state.LineStart = {10, 20};
    v.Move(kNoButton, 60, 20);
    for (int x = 10; x < 60; ++x)
        QCOMPARE(v.bitmap.Pixel(x, 20), kBlack);
    QCOMPARE(v.bitmap.Pixel(60, 20), PictureColor(60, 20)); // the end is left out
    v.Move(kRight, 70, 30); // the picture moves by (10, 10), and the line's start with it
    for (int x = 20; x < 70; ++x)
        QCOMPARE(v.bitmap.Pixel(x, 30), kBlack);
    // This pixel lay on the old line, at x 10 to 59 of row 20. After the drag it must show the
    // picture again, at (15 - 10, 20 - 10).
    QCOMPARE(v.bitmap.Pixel(15, 20), PictureColor(5, 10));
}

void TestPictureView::movesOffThePictureChangeNothing()
{
    View v;
    v.Move(kNoButton, 100, 100);
    v.Move(kRight, 50, 50); // offset (-50, -50)
    const ViewState state = v.state;
    const QImage shown = ImageOf(v.bitmap).copy();
    // With the offset (-50, -50) this is picture (410, 370), beyond 400 x 350. The whole state
    // must stay, including the last position (50, 50).
    v.Move(kRight, 360, 320); // off the picture (and the view): captured, but not inside
    QVERIFY(v.state == state);
    QCOMPARE(ImageOf(v.bitmap), shown);
    // Coming back with the button held jumps by the distance from the last handled move.
    v.Move(kRight, 100, 70);
    // From (50, 50) to (100, 70) is (50, 20), added to (-50, -50).
    QCOMPARE(v.state.ViewOffset, QPoint(0, -30));
}

void TestPictureView::partlyCoveredReadoutIsTheFullBoxCut_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Width 270 ends just before the box, 271 shows one column of it and 330 its full width.
    for (int w : {270, 271, 290, 300, 329, 330})
        for (int h : {1, 12, 60, 109})
            QTest::addRow("%d x %d", w, h) << w << h;
}

void TestPictureView::partlyCoveredReadoutIsTheFullBoxCut()
{
    // The box stands against the component's width whatever the picture's
    // size; the view bitmap, the picture's size, shows the part it covers.
    QFETCH(int, width);
    QFETCH(int, height);
    View v(width, height);
    // The bottom row at half the width lies inside every picture and left of the box; 330 x 109
    // gives (165, 108).
    const QPoint at(width / 2, height - 1);
    v.Move(kNoButton, at.x(), at.y());

    // Supplies a second copy of the same picture for the reference view, which draws on a bitmap
    // that isn't cut.
    View full(width, height);
    Bitmap whole(PixelFormat::Rgb32, PW, 300);
    whole.SetSize(PW, 300);
    CanvasCache wholeCache{DefaultFont()};
    PictureView wholeView(whole, wholeCache, PW, Quiet());
    wholeView.SetPicture(full.picture.get());
    wholeView.MouseMoved(kNoButton, at.x(), at.y());
    const Color under = PictureColor(at.x(), at.y());
    // Proves the reference really holds a readout; otherwise two drawings without one would match
    // as well.
    QVERIFY(ShowsText(whole, PW - 50, 10, QStringLiteral("R: %1").arg(under.r), PW));
    QCOMPARE(whole.Pixel(PW - 30, 90), under); // the swatch

    QCOMPARE(v.bitmap.Width(), width);
    QCOMPARE(v.bitmap.Height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(v.bitmap.Pixel(x, y), whole.Pixel(x, y));
    QCOMPARE(v.shown->x(), 0);
}

void TestPictureView::readoutBrightnessTruncates()
{
    View v(10, 10);
    // Row 3, pixel 4. It must be changed before the move below, which reads the colour at (4, 3).
    std::uint8_t* p = v.picture->ScanLine(3) + 3 * 4;
    p[0] = 2, p[1] = 2, p[2] = 1; // (1, 2, 2): 5 / 3 shows 1, where the chart shows 2
    Bitmap wide(PixelFormat::Rgb32, PW, 300);
    wide.SetSize(PW, 300); // a bitmap wide enough to hold the box
    CanvasCache wideCache{DefaultFont()};
    PictureView wideView(wide, wideCache, PW, Quiet());
    wideView.SetPicture(v.picture.get());
    wideView.MouseMoved(kNoButton, 4, 3);
    QVERIFY(ShowsText(wide, PW - 50, 55, QStringLiteral("Jas: 1"), PW));
    QVERIFY(!ShowsText(wide, PW - 50, 55, QStringLiteral("Jas: 2"), PW));
}

void TestPictureView::leftClickSamplesThePixel()
{
    View v;
    // The offset is subtracted to get from view to picture: (20, 30) - (-5, 3) = (25, 27).
    v.state.ViewOffset = {-5, 3};
    v.Press(kLeft, 20, 30);
    QCOMPARE(v.samples.Count(), 1);
    const Color c = PictureColor(25, 27);
    QCOMPARE(v.samples[0], c);
    QCOMPARE(v.redraws, 1);
    // (-1, -1) stands for no pending line; a left click must not start one.
    QVERIFY(v.state.LineStart == QPoint(-1, -1));
}

// Both ends count, so rows 40 to 45 give six samples. Upward and leftward segments sample nothing
// but still ask for a redraw, while a slanted one does neither.
void TestPictureView::middleClicksSampleASegment_data()
{
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<QList<QPoint>>("sampled");
    QTest::addColumn<int>("redraws");
    QList<QPoint> down, right;
    for (int y = 40; y <= 45; ++y)
        down << QPoint(10, y);
    for (int x = 10; x <= 20; ++x)
        right << QPoint(x, 40);
    QTest::newRow("vertical, downwards") << QPoint(10, 40) << QPoint(10, 45) << down << 1;
    QTest::newRow("vertical, upwards") << QPoint(10, 45) << QPoint(10, 40) << QList<QPoint>{} << 1;
    QTest::newRow("horizontal, rightwards") << QPoint(10, 40) << QPoint(20, 40) << right << 1;
    QTest::newRow("horizontal, leftwards")
        << QPoint(20, 40) << QPoint(10, 40) << QList<QPoint>{} << 1;
    QTest::newRow("slanted") << QPoint(10, 40) << QPoint(12, 43) << QList<QPoint>{} << 0;
    QTest::newRow("same pixel") << QPoint(7, 7) << QPoint(7, 7) << QList<QPoint>{QPoint(7, 7)} << 1;
}

void TestPictureView::middleClicksSampleASegment()
{
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(QList<QPoint>, sampled);
    QFETCH(int, redraws);
    View v;
    // The first click only stores the start. The second ends the gesture whatever its direction,
    // so both ends are back at (-1, -1) even when nothing was sampled.
    v.Press(kMiddle, first.x(), first.y());
    QCOMPARE(v.state.LineStart, first);
    QCOMPARE(v.state.LineEnd, QPoint(-1, -1));
    QCOMPARE(v.redraws, 0);
    v.Press(kMiddle, second.x(), second.y());
    QCOMPARE(v.samples.Count(), sampled.size());
    for (qsizetype i = 0; i < sampled.size(); ++i) {
        const Color c = PictureColor(sampled[i].x(), sampled[i].y());
        QCOMPARE(v.samples[i], c);
    }
    QCOMPARE(v.redraws, redraws);
    QCOMPARE(v.state.LineStart, QPoint(-1, -1));
    QCOMPARE(v.state.LineEnd, QPoint(-1, -1));
}

void TestPictureView::middleClickOffThePictureKeepsTheGesture()
{
    View v;
    v.state.ViewOffset = {-200, 0}; // view x 200.. shows nothing of the picture
    v.Press(kMiddle, 50, 50);
    // Picture x would be 450, past the width of 400, so the click is ignored and the start remains
    // for the next one.
    v.Press(kMiddle, 250, 50); // on the uncovered background
    QCOMPARE(v.state.LineStart, QPoint(250, 50));
    QCOMPARE(v.samples.Count(), 0);
    v.Press(kMiddle, 190, 50);
    QCOMPARE(v.samples.Count(), 390 - 250 + 1); // picture x 250..390
    QCOMPARE(v.state.LineStart, QPoint(-1, -1));
}

void TestPictureView::leftAndMiddleTogether()
{
    View v;
    // One press serves both buttons: left takes the sample and its redraw, middle starts a line,
    // which asks for no redraw.
    v.Press(Qt::LeftButton | Qt::MiddleButton, 30, 40);
    QCOMPARE(v.samples.Count(), 1);
    QCOMPARE(v.redraws, 1);
    QCOMPARE(v.state.LineStart, QPoint(30, 40));
}

void TestPictureView::lineStartStaysOnItsPixelWhileDragging()
{
    View v;
    v.Press(kMiddle, 10, 40);
    // Gives the drag its starting position, so the next move shifts the picture by exactly 20.
    v.Move(kNoButton, 10, 40);
    v.Move(kRight, 30, 40);   // the picture moves 20 to the right
    v.Press(kMiddle, 30, 42); // picture (10, 42): vertical from the same pixel
    // Picture rows 40, 41 and 42 of column 10, the last of them at index 2.
    QCOMPARE(v.samples.Count(), 3);
    const Color c = PictureColor(10, 42);
    QCOMPARE(v.samples[2], c);
}

void TestPictureView::clicksWithoutAPictureDoNothing()
{
    Bitmap target(PixelFormat::Rgb32, PW, 300);
    CanvasCache cache{DefaultFont()};
    SampleList samples;
    int redraws = 0;
    auto reports = PictureView::Reports{[&](Color c) { samples.Append(c); }, [&] { ++redraws; },
                                        [](QPoint) {}};
    PictureView none(target, cache, PW, reports);
    // Pressing both buttons at once covers sampling and starting a line in one call.
    none.MousePressed(Qt::LeftButton | Qt::MiddleButton, 5, 5);
    const Bitmap emptyPicture;
    PictureView empty(target, cache, PW, reports);
    empty.SetPicture(&emptyPicture);
    empty.MousePressed(Qt::LeftButton | Qt::MiddleButton, 0, 0);
    QCOMPARE(samples.Count(), 0);
    QCOMPARE(redraws, 0);
    QVERIFY(none.State() == ViewState{});
    QVERIFY(empty.State() == ViewState{});
}

// Creates the application object, then runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPictureView)
#include "tst_picture_view.moc"
