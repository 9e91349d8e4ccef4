// The real main window on the offscreen platform.

// Mouse events go through the window system layer, as real ones do, so that
// scaling and grabs apply.
#define QTEST_QPA_MOUSE_HANDLING
#include "app/MainWindow.h"
#include "graphics/Canvas.h"
#include "picture/PictureError.h"
#include "tests/BoxCapture.h"
#include "tests/FileDrops.h"
#include "tests/TestPrinters.h"
#include "tests/WindowParts.h"
#include "ui/BitmapWidget.h"
#include "ui/MessageBox.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyleHints>
#include <QTest>

using namespace vireska;

namespace {

// A solid 40 x 30 picture, as if loaded.
void GivePicture(MainWindow& window, Color c)
{
    // The size is set before the rows are written, since Store() needs rows to write to. The
    // picture is then moved into the window, so the local pointer must not be used after that.
    auto picture = std::make_unique<Bitmap>(PixelFormat::Bgr24);
    picture->SetSize(40, 30);
    for (int y = 0; y < 30; ++y)
        picture->Store(y, 0, 40, c);
    window.SetPicture(std::move(picture));
}

// `count` clicks of one button in quick succession at one spot, through the
// window system layer as a mouse delivers them: Qt delivers the second press
// as a double click only.
void QuickClicks(QWidget* widget, Qt::MouseButton button, QPoint pos, int count)
{
    // windowHandle() is null until the native window exists, so the caller has to show the window
    // first, as both tests using this helper do.
    QWindow* window = widget->window()->windowHandle();
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    const QPointF local = window->mapFromGlobal(global);
    for (int i = 0; i < count; ++i) {
        // The first button argument is the state after the event: down after a press, none after a
        // release. Timestamps grow by 1 ms per event, so the second press comes 2 ms after the
        // first, well within the double-click interval.
        qt_handleMouseEvent(window, local, global, button, button, QEvent::MouseButtonPress, {},
                            ++QTest::lastMouseTimestamp);
        qt_handleMouseEvent(window, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease,
                            {}, ++QTest::lastMouseTimestamp);
    }
    // QTest's own mouse functions use the same timestamp. Moving it on by ten intervals keeps a
    // later click from being joined to this series as another double click.
    QTest::lastMouseTimestamp += 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Delivers what is still queued, so that the caller can count samples at once.
    QCoreApplication::processEvents();
}

// True also when the stored size is zero, as no pixel is compared then; creationSetsUpTheWindow()
// checks that the chart's bitmap is 330 x 300.
bool AllOf(Bitmap& bmp, Color c)
{
    for (int y = 0; y < bmp.StoredHeight(); ++y)
        for (int x = 0; x < bmp.StoredWidth(); ++x)
            if (!(bmp.Pixel(x, y) == c))
                return false;
    return true;
}

} // namespace

// A slot ending in _data is not run as a test: Qt Test calls it to fill the table for the slot of
// the same name without the ending, which then runs once per row. Each run builds a window of its
// own, so no state is carried over.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void componentsHaveTheirDesignGeometry();
    void statusBarHasTwoEmptyPanels();
    void menuHasItsItemsAndAccessKeys();
    void creationSetsUpTheWindow();
    void chartIsBlackAtStartAndWhileHovered();
    void hoveringTheChartMovesItsCursor();
    void helpShowsTheProgramDescription();
    void escapingExceptionIsShownAndTheWindowKeepsWorking();
    void resizingMovesOnlyTheStatusBar();
    void clicksOnThePictureFillTheChart();
    void everyPressOfAQuickSeriesSamplesOnce_data();
    void everyPressOfAQuickSeriesSamplesOnce();
    void middleDoubleClickOnOnePixelSamplesItOnce();
};

void TestMainWindow::componentsHaveTheirDesignGeometry()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vireska"));
    QCOMPARE(window.pos(), QPoint(192, 114));
    const int menu = window.menuBar()->height();
    QCOMPARE(window.width(), 673);
    QCOMPARE(window.height(), menu + 324);
    QCOMPARE(PictureWidgetOf(window)->geometry(), QRect(0, 0, 330, 300));
    QCOMPARE(ChartWidgetOf(window)->geometry(), QRect(336, 0, 330, 300));
    // geometry() is relative to the parent widget and mapTo() to the window, so the height of the
    // menu bar appears only here.
    QCOMPARE(PictureWidgetOf(window)->mapTo(&window, QPoint(0, 0)), QPoint(0, menu));
    QCOMPARE(ChartWidgetOf(window)->mapTo(&window, QPoint(0, 0)), QPoint(336, menu));
    QCOMPARE(StatusOf(window)->geometry(), QRect(0, menu + 305, 673, 19));
    QCOMPARE(window.font().pixelSize(), 11);
    QCOMPARE(window.centralWidget()->children().size(), 2);
}

void TestMainWindow::statusBarHasTwoEmptyPanels()
{
    MainWindow window;
    QCOMPARE(StatusOf(window)->PanelCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(StatusOf(window)->PanelText(i), QString());
        QCOMPARE(StatusOf(window)->Panel(i)->width(), 150);
        QCOMPARE(StatusOf(window)->Panel(i)->frameShape(), QFrame::Panel);
        // The window's font in each panel, whatever Qt's style sheet does.
        QCOMPARE(StatusOf(window)->Panel(i)->font(), window.font());
        // font() holds the font asked for, while QFontInfo describes the one the system matched to
        // it, so this checks the size really drawn.
        QCOMPARE(QFontInfo(StatusOf(window)->Panel(i)->font()).pixelSize(), 11);
    }
    QVERIFY(StatusOf(window)->isSizeGripEnabled());
}

void TestMainWindow::menuHasItsItemsAndAccessKeys()
{
    MainWindow window;
    const QList<QAction*> bar = window.menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->menu(), PictureMenuOf(window));
    QCOMPARE(bar[0]->text(), QStringLiteral("&Obraz"));
    QCOMPARE(bar[1], HelpActionOf(window));
    QCOMPARE(HelpActionOf(window)->text(), QStringLiteral("&Pomoc"));
    // An action without a menu acts as soon as it is chosen on the bar; the help test triggers it
    // directly.
    QVERIFY(!HelpActionOf(window)->menu());
    QCOMPARE(PictureMenuOf(window)->actions(), QList<QAction*>{OpenActionOf(window)});
    QCOMPARE(OpenActionOf(window)->text(), QStringLiteral("&Otwórz"));
    QCOMPARE(QKeySequence::mnemonic(bar[0]->text()), QKeySequence(Qt::ALT | Qt::Key_O));
    QCOMPARE(QKeySequence::mnemonic(HelpActionOf(window)->text()),
             QKeySequence(Qt::ALT | Qt::Key_P));
    QCOMPARE(QKeySequence::mnemonic(OpenActionOf(window)->text()),
             QKeySequence(Qt::ALT | Qt::Key_O));
    // findChildren() searches the whole object tree, so actions owned by nested widgets are
    // checked as well.
    for (QAction* a : window.findChildren<QAction*>())
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
}

void TestMainWindow::creationSetsUpTheWindow()
{
    MainWindow window;
    QVERIFY(!window.testAttribute(Qt::WA_PaintOnScreen));
    QVERIFY(window.acceptDrops());
    // The window is not shown in this test, so the chart must have its bitmap from construction
    // on.
    QCOMPARE(ChartWidgetOf(window)->Shown().Width(), 330);
    QCOMPARE(ChartWidgetOf(window)->Shown().Height(), 300);
}

void TestMainWindow::chartIsBlackAtStartAndWhileHovered()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(AllOf(ChartWidgetOf(window)->Shown(), kBlack));
    for (int x : {5, 160, 329}) {
        QTest::mouseMove(ChartWidgetOf(window), QPoint(x, 40));
        // The position is recorded even though, without samples, no cursor line is drawn.
        QCOMPARE(window.ChartCursorX(), x);
        QVERIFY(AllOf(ChartWidgetOf(window)->Shown(), kBlack));
    }
    QVERIFY(PictureWidgetOf(window)->Shown().Empty()); // the view shows the window background
}

void TestMainWindow::hoveringTheChartMovesItsCursor()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each of the two samples gets 330 / 2 = 165 columns. 170 / 165 gives sample 1, whose line is
    // at 165, and 10 / 165 gives sample 0, at 0.
    window.Samples.Append({10, 20, 30});
    window.Samples.Append({30, 40, 50});
    QTest::mouseMove(ChartWidgetOf(window), QPoint(170, 40));
    QCOMPARE(window.ChartCursorX(), 170);
    QCOMPARE(ChartWidgetOf(window)->Shown().Pixel(165, 0), kWhite); // the cursor line of sample 1
    QCOMPARE(ChartWidgetOf(window)->Shown().Pixel(0, 0), kBlack);
    QTest::mouseMove(ChartWidgetOf(window), QPoint(10, 40));
    QCOMPARE(ChartWidgetOf(window)->Shown().Pixel(0, 0), kWhite);
    // The old line has to go: a move must redraw the chart, not just add a line to it.
    QCOMPARE(ChartWidgetOf(window)->Shown().Pixel(165, 0), kBlack);
}

void TestMainWindow::helpShowsTheProgramDescription()
{
    BoxCapture capture;
    MainWindow window;
    // With a sample present, the count at the end would show help either clearing the samples or
    // adding to them.
    window.Samples.Append({1, 2, 3});
    HelpActionOf(window)->trigger();
    QCOMPARE(capture.boxes.size(), std::size_t(1));
    const CapturedBox& box = capture.boxes[0];
    QCOMPARE(box.owner, &window);
    QCOMPARE(box.caption, QStringLiteral("Opis programu"));
    QCOMPARE(box.icon, QMessageBox::Information);
    const QString expected =
        QStringLiteral("Program służy do określania interesującego zakresu kolorów na podstawie "
                       "obrazka. Umożliwia przedstawienie zmienności charakterystyki RGB dla "
                       "wybranych punktów obrazu na wykresie. Określa maksymalne (oraz "
                       "maksymalne średnie) wartości dla poszczególnych kanałów.\n\n");
    QVERIFY2(box.text.startsWith(expected), qPrintable(box.text));
    const QStringList credits = box.text.mid(expected.size()).split(QLatin1Char('\n'));
    // Author, e-mail and web lines, with no line break after the last, which would make a fourth
    // part.
    QCOMPARE(credits.size(), 3);
    QVERIFY(credits[0].startsWith(QStringLiteral("Autor: ")) && credits[0].size() > 7);
    QVERIFY(credits[1].startsWith(QStringLiteral("e-mail: ")) && credits[1].size() > 8);
    QVERIFY(credits[2].startsWith(QStringLiteral("www: ")) && credits[2].size() > 5);
    QCOMPARE(window.Samples.Count(), 1); // no state changes
    QCOMPARE(window.ChartCursorX(), 0);
}

void TestMainWindow::escapingExceptionIsShownAndTheWindowKeepsWorking()
{
    BoxCapture capture;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A handler's failure, from a real event: a dropped file that is not there.
    QVERIFY(Drop(&window, UriList({QStringLiteral("/nonexistent/x.jpg")})));
    QCOMPARE(capture.boxes.size(), std::size_t(1));
    // Only the start is compared, so the message may go on after the file name, for example with a
    // reason.
    QVERIFY2(
        capture.boxes[0].text.startsWith(QStringLiteral("Cannot open file \"/nonexistent/x.jpg\"")),
        qPrintable(capture.boxes[0].text));
    QCOMPARE(capture.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(capture.boxes[0].owner, &window);
    QTest::mouseMove(ChartWidgetOf(window), QPoint(60, 50));
    QCOMPARE(window.ChartCursorX(), 60);
    HelpActionOf(window)->trigger();
    // One box for the failed drop and one for help: the mouse move between them must not add any.
    QCOMPARE(capture.boxes.size(), std::size_t(2));
}

void TestMainWindow::resizingMovesOnlyTheStatusBar()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(900, 600);
    // Polled, because the new size may arrive only with a later window event.
    QTRY_COMPARE(window.height(), 600);
    QCOMPARE(PictureWidgetOf(window)->geometry(), QRect(0, 0, 330, 300));
    QCOMPARE(ChartWidgetOf(window)->geometry(), QRect(336, 0, 330, 300));
    QCOMPARE(StatusOf(window)->geometry(), QRect(0, 600 - 19, 900, 19));
}

void TestMainWindow::clicksOnThePictureFillTheChart()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GivePicture(window, {10, 20, 30});
    QTest::mouseMove(PictureWidgetOf(window), QPoint(5, 5));
    // The panels start empty, so a move with no button held is already enough to write the offset.
    QCOMPARE(StatusOf(window)->PanelText(0), QStringLiteral("Przesuniecie X: 0"));
    QTest::mouseClick(PictureWidgetOf(window), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(window.Samples.Count(), 1);
    QCOMPARE(window.Samples[0], (Color{10, 20, 30}));
    // The red part, 10, is expected 10 rows above the bottom of the 300, at row 290.
    QCOMPARE(ChartWidgetOf(window)->Shown().Pixel(1, 300 - 10), kRed); // the dashed red average
    // Two middle clicks: a vertical segment of 4 pixels.
    QTest::mouseClick(PictureWidgetOf(window), Qt::MiddleButton, {}, QPoint(8, 3));
    // Rows 3, 4, 5 and 6 are sampled, both ends included: 1 + 4 = 5 samples.
    QTest::mouseClick(PictureWidgetOf(window), Qt::MiddleButton, {}, QPoint(8, 6));
    QCOMPARE(window.Samples.Count(), 5);
    // A right-button drag moves the picture and reports its offset.
    QTest::mousePress(PictureWidgetOf(window), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseMove(PictureWidgetOf(window), QPoint(25, 14));
    QTest::mouseRelease(PictureWidgetOf(window), Qt::RightButton, {}, QPoint(25, 14));
    QCOMPARE(window.View().ViewOffset, QPoint(15, 4));
    QCOMPARE(StatusOf(window)->PanelText(0), QStringLiteral("Przesuniecie X: 15"));
    QCOMPARE(StatusOf(window)->PanelText(1), QStringLiteral("Przesuniecie Y: 4"));
}

void TestMainWindow::everyPressOfAQuickSeriesSamplesOnce_data()
{
    QTest::addColumn<int>("clicks");
    // The number is both the clicks to send and the samples to expect. A handler that ignored
    // double-click events would give 1 for the first row.
    QTest::newRow("double click") << 2;
    QTest::newRow("triple click") << 3;
}

void TestMainWindow::everyPressOfAQuickSeriesSamplesOnce()
{
    QFETCH(int, clicks);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GivePicture(window, {10, 20, 30});
    QuickClicks(PictureWidgetOf(window), Qt::LeftButton, QPoint(5, 5), clicks);
    QCOMPARE(window.Samples.Count(), clicks);
}

void TestMainWindow::middleDoubleClickOnOnePixelSamplesItOnce()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GivePicture(window, {10, 20, 30});
    // The first press sets the start of the line and the second, which arrives as a double click,
    // sets its end on the same pixel. Start and end together must give one sample, not two.
    QuickClicks(PictureWidgetOf(window), Qt::MiddleButton, QPoint(7, 9), 2);
    // A vertical segment of one pixel, and the gesture is idle again.
    QCOMPARE(window.Samples.Count(), 1);
    // (-1, -1) stands for a point not set. Both have to be back at it, or the next middle click
    // would continue the old line instead of starting a new one.
    QCOMPARE(window.View().LineStart, QPoint(-1, -1));
    QCOMPARE(window.View().LineEnd, QPoint(-1, -1));
}

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be
// included here, after the definition.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
