// The real window at a display scale factor (QT_SCALE_FACTOR, set by CTest):
// every bitmap pixel is one equal square block of device pixels, and the
// pixel under any device position of the pointer is the one handled.
#include "app/MainWindow.h"
#include "graphics/Canvas.h"
#include "tests/TestPrinters.h"
#include "tests/WindowParts.h"
#include "ui/BitmapWidget.h"
#include "ui/StatusBar.h"
#include "ui/WholeScaleFactors.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdlib>

using namespace vireska;

namespace {

Color PictureColor(int x, int y)
{
    return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * 3 + y * 5)};
}

// A 400 x 350 picture, every pixel's colour telling where it is.
void GivePicture(MainWindow& window)
{
    auto picture = std::make_unique<Bitmap>(PixelFormat::Bgr24);
    picture->SetSize(400, 350);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 400; ++x)
            picture->Store(y, x, 1, PictureColor(x, y));
    window.SetPicture(std::move(picture));
}

int Block()
{
    return WholeScaleFactor(
        qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
}

// One mouse event at a device position of a widget, through the window
// system layer as a real pointer's.
void SendAt(QWidget* widget, QPointF device, QEvent::Type type, Qt::MouseButtons buttons,
            Qt::MouseButton button = Qt::NoButton)
{
    QWindow* window = widget->window()->windowHandle();
    const double b = window->devicePixelRatio();
    const QPointF local = QPointF(widget->mapTo(widget->window(), QPoint(0, 0))) + device / b;
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), buttons, button, type, {},
                        ++QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

// Whether `shown` (device pixels) holds `bitmap` (logical pixels) in equal
// blocks of b x b, from the widget's top-left corner.
bool ShowsInBlocks(const QImage& shown, QPoint origin, const Bitmap& bitmap, int w, int h, int b)
{
    for (int y = 0; y < h * b; ++y)
        for (int x = 0; x < w * b; ++x) {
            const Color expected = bitmap.Pixel(x / b, y / b);
            if (!(FromRgb32(shown.pixel(origin.x() + x, origin.y() + y)) == expected)) {
                qWarning("device (%d, %d) differs", x, y);
                return false;
            }
        }
    return true;
}

} // namespace

class TestDisplayScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowRunsAtAWholeRatio();
    void bitmapsAreShownInEqualBlocks();
    void pointerPicksThePixelUnderIt();
    void halfwayPositionsPickTheLaterPixel();
    void dragMovesByWholePixelsUnderThePointer();
    void chartCursorFollowsTheDevicePixel();
};

void TestDisplayScale::windowRunsAtAWholeRatio()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatio(), double(Block()));
    // The fixed layout keeps its logical sizes at every factor.
    QCOMPARE(PictureWidgetOf(window)->size(), QSize(330, 300));
    QCOMPARE(ChartWidgetOf(window)->geometry(), QRect(336, 0, 330, 300));
}

void TestDisplayScale::bitmapsAreShownInEqualBlocks()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GivePicture(window);
    window.Samples.Append({10, 200, 30});
    window.Samples.Append({250, 20, 90});
    const int b = Block();
    // The view and the chart with their read-outs.
    SendAt(PictureWidgetOf(window), QPoint(100, 80) * b, QEvent::MouseMove, Qt::NoButton);
    SendAt(ChartWidgetOf(window), QPoint(200, 80) * b, QEvent::MouseMove, Qt::NoButton);
    QCOMPARE(window.View().LastMousePos, QPoint(100, 80));
    QCOMPARE(window.ChartCursorX(), 200);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), window.size() * b);
    const QPoint menu = PictureWidgetOf(window)->mapTo(&window, QPoint(0, 0));
    QVERIFY(ShowsInBlocks(shown, menu * b, PictureWidgetOf(window)->Shown(), 330, 300, b));
    const QPoint chart = ChartWidgetOf(window)->mapTo(&window, QPoint(0, 0));
    QVERIFY(ShowsInBlocks(shown, chart * b, ChartWidgetOf(window)->Shown(), 330, 300, b));
}

void TestDisplayScale::pointerPicksThePixelUnderIt()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GivePicture(window);
    const int b = Block();
    // Every device pixel of a 3 x 3 block region, odd ones included.
    for (int dy = 0; dy < 3 * b; ++dy)
        for (int dx = 0; dx < 3 * b; ++dx) {
            const QPoint device(200 * b + dx, 150 * b + dy);
            const QPoint pixel(device.x() / b, device.y() / b);
            SendAt(PictureWidgetOf(window), device, QEvent::MouseMove, Qt::NoButton);
            QCOMPARE(window.View().LastMousePos, pixel);
            const Color swatch = PictureWidgetOf(window)->Shown().Pixel(330 - 30, 90);
            QCOMPARE(swatch, PictureColor(pixel.x(), pixel.y())); // the read-out's colour
        }
    const QPoint odd(2 * 101 * b - 1, 77 * b + b / 2);
    SendAt(PictureWidgetOf(window), odd, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    SendAt(PictureWidgetOf(window), odd, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.Samples.Count(), 1);
    const Color sampled = PictureColor(odd.x() / b, odd.y() / b);
    QCOMPARE(window.Samples[0], sampled);
}

// A window placed at a half device pixel and drawn at the whole one below
// (sway's centred floating windows) hears of the pointer on drawn device
// pixel d as d - 0.5: the picture, the chart and a click take d's pixel.
void TestDisplayScale::halfwayPositionsPickTheLaterPixel()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GivePicture(window);
    window.Samples.Append({1, 2, 3});
    window.Samples.Append({4, 5, 6});
    const int b = Block();
    for (int d = 0; d < 2 * b; ++d) {
        const QPointF device(123 * b + d - 0.5, 77 * b + d - 0.5);
        const QPoint pixel((123 * b + d) / b, (77 * b + d) / b);
        SendAt(PictureWidgetOf(window), device, QEvent::MouseMove, Qt::NoButton);
        QCOMPARE(window.View().LastMousePos, pixel);
        QCOMPARE(PictureWidgetOf(window)->Shown().Pixel(330 - 30, 90),
                 PictureColor(pixel.x(), pixel.y()));
    }
    SendAt(ChartWidgetOf(window), QPointF(165 * b - 0.5, 40), QEvent::MouseMove, Qt::NoButton);
    QCOMPARE(window.ChartCursorX(), 165);
    // Just short of the half, the pixel before.
    SendAt(ChartWidgetOf(window), QPointF(165 * b - 0.5 - 1.0 / 256, 40), QEvent::MouseMove,
           Qt::NoButton);
    QCOMPARE(window.ChartCursorX(), 164);
    const QPointF click(10 * b - 0.5, 10 * b - 0.5);
    SendAt(PictureWidgetOf(window), click, QEvent::MouseButtonPress, Qt::LeftButton,
           Qt::LeftButton);
    SendAt(PictureWidgetOf(window), click, QEvent::MouseButtonRelease, Qt::NoButton,
           Qt::LeftButton);
    QCOMPARE(window.Samples.Count(), 3);
    QCOMPARE(window.Samples[2], PictureColor(10, 10));
}

void TestDisplayScale::dragMovesByWholePixelsUnderThePointer()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GivePicture(window);
    const int b = Block();
    const QPoint from(200 * b, 150 * b), to = from + QPoint(-45, 27);
    SendAt(PictureWidgetOf(window), from, QEvent::MouseMove, Qt::NoButton);
    SendAt(PictureWidgetOf(window), from, QEvent::MouseButtonPress, Qt::RightButton,
           Qt::RightButton);
    SendAt(PictureWidgetOf(window), to, QEvent::MouseMove, Qt::RightButton);
    SendAt(PictureWidgetOf(window), to, QEvent::MouseButtonRelease, Qt::NoButton, Qt::RightButton);
    auto floorDiv = [](int a, int d) { return int(std::floor(double(a) / d)); };
    const QPoint moved(floorDiv(to.x(), b) - from.x() / b, floorDiv(to.y(), b) - from.y() / b);
    QCOMPARE(window.View().ViewOffset, moved);
    QCOMPARE(StatusOf(window)->PanelText(0), QStringLiteral("Przesuniecie X: %1").arg(moved.x()));
}

void TestDisplayScale::chartCursorFollowsTheDevicePixel()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Samples.Append({1, 2, 3});
    window.Samples.Append({4, 5, 6});
    const int b = Block();
    // Sample 1 starts at x = 165: its last device pixel short of it still
    // reads sample 0.
    SendAt(ChartWidgetOf(window), QPoint(165 * b - 1, 40), QEvent::MouseMove, Qt::NoButton);
    QCOMPARE(window.ChartCursorX(), 164);
    QCOMPARE(ChartWidgetOf(window)->Shown().Pixel(330 - 8, 30), (Color{1, 2, 3}));
    SendAt(ChartWidgetOf(window), QPoint(165 * b, 40), QEvent::MouseMove, Qt::NoButton);
    QCOMPARE(window.ChartCursorX(), 165);
    QCOMPARE(ChartWidgetOf(window)->Shown().Pixel(330 - 8, 30), (Color{4, 5, 6}));
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseWholeScaleFactors();
    QApplication app(argc, argv);
    TestDisplayScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_display_scale.moc"
