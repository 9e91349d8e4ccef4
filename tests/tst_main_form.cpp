// The real main window on the offscreen platform.

// Mouse events go through the window system layer, as real ones do, so that
// scaling and grabs apply.
#define QTEST_QPA_MOUSE_HANDLING
#include "BoxCapture.h"
#include "ImageComponent.h"
#include "MessageBox.h"
#include "PlatformError.h"
#include "StatusBar.h"
#include "TestPrinters.h"
#include "kodMainForm.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace vireska;

namespace {

// Stops at the first stored pixel that differs from c. A bitmap with a stored width or height of
// zero gives true, because the loops do not run, so the size has to be checked apart, as
// formCreateSetsUpTheWindow() does for the chart.
bool AllOf(Bitmap& bmp, Color c)
{
    for (int y = 0; y < bmp.StoredHeight(); ++y)
        for (int x = 0; x < bmp.StoredWidth(); ++x)
            if (!(bmp.Pixel(x, y) == c))
                return false;
    return true;
}

} // namespace

// Qt Test runs the private slots in the order declared here. Each one builds a form of its own, so
// samples, cursor position and handlers changed in one test do not reach the next.
class TestMainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void componentsHaveTheirDesignGeometry();
    void statusBarHasTwoEmptyPanels();
    void menuHasItsItemsAndAccessKeys();
    void formCreateSetsUpTheWindow();
    void chartIsBlackAtStartAndWhileHovered();
    void hoveringTheChartMovesItsCursor();
    void helpShowsTheProgramDescription();
    void escapingExceptionIsShownAndTheWindowKeepsWorking();
    void resizingMovesOnlyTheStatusBar();
    void clicksOnThePictureFillTheChart();
};

// The height of the menu bar depends on style and font, so it is measured, and the expected
// vertical positions are built on it instead of on fixed numbers.
void TestMainForm::componentsHaveTheirDesignGeometry()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Vireska"));
    QCOMPARE(form.pos(), QPoint(192, 114));
    const int menu = form.MainMenu1->height();
    QCOMPARE(form.width(), 673);
    // 324 is the 300 rows of the two views, a gap of 5 and the 19 rows of the status bar.
    QCOMPARE(form.height(), menu + 324);
    QCOMPARE(form.Paint->geometry(), QRect(0, 0, 330, 300));
    QCOMPARE(form.Wykres->geometry(), QRect(336, 0, 330, 300));
    QCOMPARE(form.Paint->mapTo(&form, QPoint(0, 0)), QPoint(0, menu));
    QCOMPARE(form.Wykres->mapTo(&form, QPoint(0, 0)), QPoint(336, menu));
    QCOMPARE(form.Status->geometry(), QRect(0, menu + 305, 673, 19));
    QCOMPARE(form.font().pixelSize(), 11);
    // children() lists direct child objects of any kind, so a layout added to the central widget
    // would be counted too and fail this.
    QCOMPARE(form.centralWidget()->children().size(), 2);
}

void TestMainForm::statusBarHasTwoEmptyPanels()
{
    TMainForm form;
    QCOMPARE(form.Status->PanelCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(form.Status->PanelText(i), QString());
        QCOMPARE(form.Status->Panel(i)->width(), 150);
        QCOMPARE(form.Status->Panel(i)->frameShape(), QFrame::Panel);
    }
    QVERIFY(form.Status->isSizeGripEnabled());
}

void TestMainForm::menuHasItsItemsAndAccessKeys()
{
    TMainForm form;
    const QList<QAction*> bar = form.MainMenu1->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->menu(), form.Obraz1);
    QCOMPARE(bar[0]->text(), QStringLiteral("&Obraz"));
    QCOMPARE(bar[1], form.Pomoc1);
    QCOMPARE(form.Pomoc1->text(), QStringLiteral("&Pomoc"));
    QVERIFY(!form.Pomoc1->menu());
    QCOMPARE(form.Obraz1->actions(), QList<QAction*>{form.Otwrz1});
    QCOMPARE(form.Otwrz1->text(), QStringLiteral("&Otwórz"));
    // mnemonic() gives Alt with the letter after the ampersand. Alt+O is expected twice: on the
    // bar, and again inside the menu it opens.
    QCOMPARE(QKeySequence::mnemonic(bar[0]->text()), QKeySequence(Qt::ALT | Qt::Key_O));
    QCOMPARE(QKeySequence::mnemonic(form.Pomoc1->text()), QKeySequence(Qt::ALT | Qt::Key_P));
    QCOMPARE(QKeySequence::mnemonic(form.Otwrz1->text()), QKeySequence(Qt::ALT | Qt::Key_O));
    for (QAction* a : form.findChildren<QAction*>())
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    QCOMPARE(form.contextMenuPolicy(), Qt::NoContextMenu);
}

void TestMainForm::formCreateSetsUpTheWindow()
{
    TMainForm form;
    QVERIFY(!form.testAttribute(Qt::WA_PaintOnScreen));
    QCOMPARE(form.Open.InitialDir, QCoreApplication::applicationDirPath());
    QVERIFY(!form.Open.InitialDir.endsWith(QLatin1Char('/')));
    QVERIFY(form.acceptDrops());
    QCOMPARE(form.Wykres->Picture().Width(), 330);
    QCOMPARE(form.Wykres->Picture().Height(), 300);
}

void TestMainForm::chartIsBlackAtStartAndWhileHovered()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(AllOf(form.Wykres->Picture(), clBlack));
    // Near the left edge, near the middle, and the last column of a chart 330 wide. With no
    // samples there is no cursor line to draw, yet the position is still recorded.
    for (int x : {5, 160, 329}) {
        QTest::mouseMove(form.Wykres, QPoint(x, 40));
        QCOMPARE(form.ChartCursorX, x);
        QVERIFY(AllOf(form.Wykres->Picture(), clBlack));
    }
    QVERIFY(form.Paint->Picture().Empty()); // the view shows the window background
}

void TestMainForm::hoveringTheChartMovesItsCursor()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Two samples share the 330 columns, 165 each. Position 170 lies in the second half, so the
    // line is expected at column 165; position 10 lies in the first, so it is expected at 0.
    // ChartCursorX keeps the raw 170, not the column of the line.
    form.Samples.Append(10, 20, 30);
    form.Samples.Append(30, 40, 50);
    QTest::mouseMove(form.Wykres, QPoint(170, 40));
    QCOMPARE(form.ChartCursorX, 170);
    QCOMPARE(form.Wykres->Picture().Pixel(165, 0), clWhite); // the cursor line of sample 1
    QCOMPARE(form.Wykres->Picture().Pixel(0, 0), clBlack);
    QTest::mouseMove(form.Wykres, QPoint(10, 40));
    QCOMPARE(form.Wykres->Picture().Pixel(0, 0), clWhite);
    QCOMPARE(form.Wykres->Picture().Pixel(165, 0), clBlack);
}

void TestMainForm::helpShowsTheProgramDescription()
{
    BoxCapture capture;
    TMainForm form;
    form.Samples.Append(1, 2, 3);
    form.Pomoc1->trigger();
    QCOMPARE(capture.boxes.size(), std::size_t(1));
    const CapturedBox& box = capture.boxes[0];
    QCOMPARE(box.owner, &form);
    QCOMPARE(box.caption, QStringLiteral("Opis programu"));
    QCOMPARE(box.flags, MB_ICONINFORMATION);
    const QString expected =
        QStringLiteral("Program służy do określania interesującego zakresu kolorów na podstawie "
                       "obrazka. Umożliwia przedstawienie zmienności charakterystyki RGB dla "
                       "wybranych punktów obrazu na wykresie. Określa maksymalne (oraz "
                       "maksymalne średnie) wartości dla poszczególnych kanałów.\r\n\r\n");
    QVERIFY2(box.text.startsWith(expected), qPrintable(box.text));
    const QStringList credits = box.text.mid(expected.size()).split(QStringLiteral("\r\n"));
    // A line break at the very end of the text would give a fourth, empty part. The sizes below
    // are the lengths of the labels, so each check asks for at least one character more: "Autor: "
    // has 7.
    QCOMPARE(credits.size(), 3);
    QVERIFY(credits[0].startsWith(QStringLiteral("Autor: ")) && credits[0].size() > 7);
    QVERIFY(credits[1].startsWith(QStringLiteral("e-mail: ")) && credits[1].size() > 8);
    QVERIFY(credits[2].startsWith(QStringLiteral("www: ")) && credits[2].size() > 5);
    QCOMPARE(form.Samples.Count(), 1); // no state changes
    QCOMPARE(form.ChartCursorX, 0);
}

void TestMainForm::escapingExceptionIsShownAndTheWindowKeepsWorking()
{
    BoxCapture capture;
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto handler = form.Wykres->OnMouseMove;
    form.Wykres->OnMouseMove = [](ShiftState, int, int) {
        throw PlatformError("Cannot open file \"x.jpg\"");
    };
    // The exception leaves a handler that runs during Qt's event delivery. It has to end as a
    // message box owned by the form and must not reach this function.
    QTest::mouseMove(form.Wykres, QPoint(50, 50));
    QCOMPARE(capture.boxes.size(), std::size_t(1));
    QCOMPARE(capture.boxes[0].text, QStringLiteral("Cannot open file \"x.jpg\""));
    QCOMPARE(capture.boxes[0].flags, MB_ICONERROR);
    QCOMPARE(capture.boxes[0].owner, &form);
    form.Wykres->OnMouseMove = handler;
    // The failed move was at x = 50, so 60 can come only from the handler put back above.
    QTest::mouseMove(form.Wykres, QPoint(60, 50));
    QCOMPARE(form.ChartCursorX, 60);
    form.Pomoc1->trigger();
    QCOMPARE(capture.boxes.size(), std::size_t(2));
}

void TestMainForm::resizingMovesOnlyTheStatusBar()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(900, 600);
    // The resize may be completed by a later window event, so the height is polled before the
    // positions are compared.
    QTRY_COMPARE(form.height(), 600);
    QCOMPARE(form.Paint->geometry(), QRect(0, 0, 330, 300));
    QCOMPARE(form.Wykres->geometry(), QRect(336, 0, 330, 300));
    QCOMPARE(form.Status->geometry(), QRect(0, 600 - 19, 900, 19));
}

void TestMainForm::clicksOnThePictureFillTheChart()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The picture covers only 40 x 30 pixels of the 330 x 300 view, so the clicks below stay
    // inside that corner.
    form.SourceBitmap = std::make_unique<Bitmap>(PixelFormat::Bgr24);
    form.SourceBitmap->SetSize(40, 30);
    form.SourceBitmap->GetCanvas().brush.color = {10, 20, 30};
    form.SourceBitmap->GetCanvas().FillRect(0, 0, 40, 30);
    QTest::mouseMove(form.Paint, QPoint(5, 5));
    QCOMPARE(form.Status->PanelText(0), QStringLiteral("Przesuniecie X: 0"));
    QTest::mouseClick(form.Paint, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(form.Samples.Count(), 1);
    QCOMPARE(form.Samples[0], (ColorSample{10, 20, 30}));
    // Rows count from the top and values from the bottom: a red of 10 is expected at row 290.
    QCOMPARE(form.Wykres->Picture().Pixel(1, 300 - 10), clRed); // the dashed red average
    // Two middle clicks: a vertical segment of 4 pixels.
    QTest::mouseClick(form.Paint, Qt::MiddleButton, {}, QPoint(8, 3));
    // Both ends belong to the segment, so rows 3 to 6 give 4 samples; with the one from the left
    // click that makes 5.
    QTest::mouseClick(form.Paint, Qt::MiddleButton, {}, QPoint(8, 6));
    QCOMPARE(form.Samples.Count(), 5);
    // A right-button drag moves the picture and reports its offset.
    QTest::mousePress(form.Paint, Qt::RightButton, {}, QPoint(10, 10));
    // The offset is the way from the press to here: 25 - 10 = 15 across and 14 - 10 = 4 down.
    QTest::mouseMove(form.Paint, QPoint(25, 14));
    QTest::mouseRelease(form.Paint, Qt::RightButton, {}, QPoint(25, 14));
    QCOMPARE(form.View.ViewOffset, QPoint(15, 4));
    QCOMPARE(form.Status->PanelText(0), QStringLiteral("Przesuniecie X: 15"));
    QCOMPARE(form.Status->PanelText(1), QStringLiteral("Przesuniecie Y: 4"));
}

QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
