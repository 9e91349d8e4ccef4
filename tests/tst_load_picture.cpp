// Opening pictures in the real main window: the dialog, file drops, and what
// a load resets, keeps and leaves behind when it fails.
#define QTEST_QPA_MOUSE_HANDLING // mouse events through the window system, as real ones

#include "PlatformSkips.h"
#include "app/MainWindow.h"
#include "decoders/BmpReader.h"
#include "graphics/BitmapImage.h"
#include "tests/BoxCapture.h"
#include "tests/FileDrops.h"
#include "tests/TestData.h"
#include "tests/TestPrinters.h"
#include "tests/WindowParts.h"
#include "ui/BitmapWidget.h"
#include "ui/MessageBox.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

using namespace vireska;

namespace {

// The view shows the picture's top-left part unscaled.
void VerifyViewShows(MainWindow& window, const Bitmap& picture)
{
    // A failed QCOMPARE returns from this helper and not from the test that called it, so a caller
    // should not rely on anything it checks here.
    Bitmap& view = PictureWidgetOf(window)->Shown();
    QCOMPARE(view.Width(), picture.Width());
    QCOMPARE(view.Height(), picture.Height());
    // The bounds are the view's stored size, so the picture must hold a pixel at each of these
    // positions. Comparing the same (x, y) on both sides holds only with a zero offset and no
    // scaling, as right after a load.
    for (int y = 0; y < view.StoredHeight(); ++y)
        for (int x = 0; x < view.StoredWidth(); ++x)
            QCOMPARE(view.Pixel(x, y), picture.Pixel(x, y));
}

} // namespace

// Qt Test runs each slot as a test, and a slot ending in _data first fills the rows for the test
// of the same name, which then runs once per row. Each test builds its own MainWindow, so no
// picture, view state or samples pass from one to the next.
class TestLoadPicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dropLoadsTheFirstFileOnly();
    void dropsWithoutLocalFilesAreRefused();
    void loadResetsTheViewAndKeepsTheSamples();
    void failedLoadKeepsTheLastRendering_data();
    void failedLoadKeepsTheLastRendering();
    void unsupportedExtensionGivesAnEmptyPictureAndSaysWhy();
    void dialogHasTheFiltersAndLoadsTheChosenFile();
    void cancelledDialogChangesNothing();
    void droppedNamesReachTheFileSystemAsTheyCame();
    void droppedNamesInAnyScriptLoad_data();
    void droppedNamesInAnyScriptLoad();
    void dropsAreTakenAsCopiesNeverAsMoves_data();
    void dropsAreTakenAsCopiesNeverAsMoves();
    void messageBoxesShowNamesAsTheyAre_data();
    void messageBoxesShowNamesAsTheyAre();
    void waitCursorShowsWhileAPictureLoads_data();
    void waitCursorShowsWhileAPictureLoads();
};

void TestLoadPicture::dropLoadsTheFirstFileOnly()
{
    BoxCapture boxes;
    MainWindow window;
    // The pointer is null until the first load. After a failed load it is set but points to an
    // empty bitmap, so the tests check the two states separately.
    QVERIFY(!window.SourceBitmap);
    const QString first = TestData(QStringLiteral("bmpsuite/g/pal8.bmp"));
    // The second file is 227 pixels wide, so the size checks below would show it if it were loaded
    // in place of the first.
    QVERIFY(Drop(&window, UriList({first, TestData(QStringLiteral("jpeg/testorig.jpg")),
                                   TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))})));
    // The texts of the recorded boxes become the failure message, so a failed load tells its
    // reason in the test log.
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('\n'))));
    Bitmap expected;
    // The expected pixels come straight from the reader, without the window, so the comparison
    // covers the path from the drop to the rendered view.
    ReadBmpFile(first.toStdString(), expected);
    QVERIFY(window.SourceBitmap);
    QCOMPARE(window.SourceBitmap->Width(), expected.Width());
    QCOMPARE(window.SourceBitmap->Height(), expected.Height());
    QCOMPARE(window.SourceBitmap->Format(), PixelFormat::Bgr24);
    VerifyViewShows(window, expected);
}

void TestLoadPicture::dropsWithoutLocalFilesAreRefused()
{
    MainWindow window;
    // The first list has a URL that is not a local file. The second has just a comment line, which
    // in a URI list counts as no entry at all.
    QVERIFY(!Drop(&window, "https://example.org/photo.jpg\r\n"));
    QVERIFY(!Drop(&window, "# only a comment\r\n"));
    QVERIFY(!window.SourceBitmap);
}

void TestLoadPicture::loadResetsTheViewAndKeepsTheSamples()
{
    MainWindow window;
    window.show();
    // Mouse events here travel through the window system, so the window has to be on screen before
    // the first one is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The samples are put in directly, so their count of 2 does not depend on any mouse gesture on
    // a picture.
    window.Samples.Append({10, 20, 30});
    window.Samples.Append({30, 40, 50});
    QTest::mouseMove(ChartWidgetOf(window), QPoint(170, 40));
    // copy() makes a deep copy, so a later redraw of the shown bitmap cannot change the snapshot
    // as well and hide the difference.
    const QImage chartBefore = ImageOf(ChartWidgetOf(window)->Shown()).copy();
    // A picture dragged by (10, -5) with a segment begun on it.
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    BitmapWidget* view = PictureWidgetOf(window);
    // The right-button drag moves the offset by the mouse travel: 110 - 100 = 10 and 95 - 100 =
    // -5. The middle click then sets the segment's start in picture coordinates, mouse position
    // minus offset: 13 - 10 = 3 and 0 - (-5) = 5.
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(110, 95));
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(110, 95));
    QTest::mouseClick(view, Qt::MiddleButton, {}, QPoint(13, 0));
    QCOMPARE(window.View().ViewOffset, QPoint(10, -5));
    QCOMPARE(window.View().LineStart, QPoint(3, 5));
    QCOMPARE(window.View().LastMousePos, QPoint(13, 0));
    // The same file is dropped again, so what changes below comes from the act of loading and not
    // from a different picture size.
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    QCOMPARE(window.SourceBitmap->Width(), 227);
    QCOMPARE(window.View().ViewOffset, QPoint(0, 0));
    // (-1, -1) stands for a segment end that is not set. (0, 0) could not serve, as it is a real
    // pixel.
    QCOMPARE(window.View().LineStart, QPoint(-1, -1));
    QCOMPARE(window.View().LineEnd, QPoint(-1, -1));
    // The view rendered itself once for the position (0, 0).
    QCOMPARE(window.View().LastMousePos, QPoint(0, 0));
    // The panels showed an offset to reset too: they must follow the view state back to zero
    // without a further mouse move.
    QCOMPARE(StatusOf(window)->PanelText(0), QStringLiteral("Przesuniecie X: 0"));
    QCOMPARE(StatusOf(window)->PanelText(1), QStringLiteral("Przesuniecie Y: 0"));
    QCOMPARE(window.Samples.Count(), 2);
    QCOMPARE(ImageOf(ChartWidgetOf(window)->Shown()), chartBefore); // the chart is not redrawn

    // A second picture keeps the samples too.
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))})));
    // The width goes from 227 to 127, which proves that the new picture replaced the old one.
    QCOMPARE(window.SourceBitmap->Width(), 127);
    QCOMPARE(window.Samples.Count(), 2);
}

void TestLoadPicture::failedLoadKeepsTheLastRendering_data()
{
    // The rows fail at different stages: opening the file, checking the bitmap, decoding the JPEG.
    // The message column is just the start of the expected text, since the box may add details
    // such as the system's reason.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/a.jpg")
                             << "Cannot open file \"/nonexistent/a.jpg\"";
    QTest::newRow("damaged bitmap")
        << TestData(QStringLiteral("bmpsuite/b/shortfile.bmp")) << "Bitmap image is not valid";
    QTest::newRow("12-bit JPEG") << TestData(QStringLiteral("jpeg/testorig12.jpg"))
                                 << "JPEG error #15";
}

void TestLoadPicture::failedLoadKeepsTheLastRendering()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    BoxCapture boxes;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A good picture has to be loaded first, otherwise there would be no rendering for the failed
    // load to keep.
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    // Dragged by (-20, 7).
    QTest::mousePress(PictureWidgetOf(window), Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(PictureWidgetOf(window), QPoint(80, 107));
    QTest::mouseRelease(PictureWidgetOf(window), Qt::RightButton, {}, QPoint(80, 107));
    QCOMPARE(window.View().ViewOffset, QPoint(-20, 7));
    // The state is held by value, so it stays as it was while the window's own state may change.
    const ViewState viewBefore = window.View();
    const QImage shown = ImageOf(PictureWidgetOf(window)->Shown()).copy();
    // The drop counts as accepted even though the load fails: the answer to the drag source does
    // not tell whether the file could be decoded.
    QVERIFY(Drop(&window, UriList({file})));
    // This check must come before boxes[0] is read. With no box recorded, the test returns here
    // and does not index an empty list.
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY2(boxes.boxes[0].text.startsWith(message), qPrintable(boxes.boxes[0].text));
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(window.SourceBitmap);
    // The working picture and the rendering part ways here: the source bitmap is emptied, while
    // the view state and the shown pixels stay those of the last good load.
    QVERIFY(window.SourceBitmap->Empty());
    QVERIFY(window.View() == viewBefore);
    QCOMPARE(ImageOf(PictureWidgetOf(window)->Shown()), shown);
    // With the working picture empty, the view and the gestures ignore the mouse.
    QTest::mousePress(PictureWidgetOf(window), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(PictureWidgetOf(window), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(PictureWidgetOf(window), QPoint(30, 30));
    // The window started without samples, so 0 means that the left press and release on the old
    // rendering added none.
    QCOMPARE(window.Samples.Count(), 0);
    QVERIFY(window.View() == viewBefore);
    QCOMPARE(ImageOf(PictureWidgetOf(window)->Shown()), shown);
    // The window keeps working: the next load succeeds.
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("bmpsuite/g/pal4.bmp"))})));
    QCOMPARE(window.SourceBitmap->Width(), 127);
}

void TestLoadPicture::unsupportedExtensionGivesAnEmptyPictureAndSaysWhy()
{
    BoxCapture boxes;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpeg"));
    // The copy has the very bytes of a JPEG that loads under .jpg, so the extension alone is the
    // reason for the refusal.
    QVERIFY(QFile::copy(TestData(QStringLiteral("jpeg/testorig.jpg")), jpeg));
    QTest::mousePress(PictureWidgetOf(window), Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(PictureWidgetOf(window), QPoint(104, 104));
    QTest::mouseRelease(PictureWidgetOf(window), Qt::RightButton, {}, QPoint(104, 104));
    // A non-zero offset is set up first, so that the later comparison with a default ViewState
    // really shows a reset.
    QCOMPARE(window.View().ViewOffset, QPoint(4, 4));
    QVERIFY(Drop(&window, UriList({jpeg})));
    QVERIFY(window.SourceBitmap->Empty());
    // Unlike a load that fails while reading, an unsupported extension also clears the rendering
    // and the view state, and its box is an information box, not a critical one.
    QVERIFY(PictureWidgetOf(window)->Shown().Empty());
    QVERIFY(window.View() == ViewState{});
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Można otwierać tylko pliki .jpg i .bmp.")});
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Information);
}

void TestLoadPicture::dialogHasTheFiltersAndLoadsTheChosenFile()
{
    MainWindow window;
    const QString file = TestData(QStringLiteral("jpeg/testimgint.jpg"));
    QStringList filters;
    bool hasPreview = false;
    QSize previewSize;
    QString brokenPreview;
    // The timer is set before trigger(), which does not return until the dialog closes. The lambda
    // runs inside the dialog's own event loop, while the locals it captures by reference are still
    // alive.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        auto* preview = dialog->findChild<QLabel*>(QStringLiteral("preview"));
        // The finding is stored and checked after trigger() returns, because a failed check inside
        // the lambda would end the lambda and not the test.
        hasPreview = preview != nullptr;
        if (!preview)
            return;
        // Chosen first: Qt's dialog forgets a file chosen in another folder
        // once it has listed its own.
        dialog->selectFile(file);
        // The preview shows what loading gives, scaled to fit the pane. It
        // is made on a worker: the dialog goes on meanwhile.
        Q_EMIT dialog->currentChanged(TestData(QStringLiteral("bmpsuite/b/shortfile.bmp")));
        (void)QTest::qWaitFor([&] { return !preview->text().isEmpty(); }); // checked below
        brokenPreview = preview->text();
        // The damaged file comes first on purpose. Its text leaves the label without a pixmap, so
        // the pixmap awaited next can only belong to the good file.
        Q_EMIT dialog->currentChanged(file);
        (void)QTest::qWaitFor([&] { return !preview->pixmap().isNull(); });
        previewSize = preview->pixmap().size();
        // The call is queued, so the dialog closes after this lambda has returned. It goes by name
        // because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    OpenActionOf(window)->trigger();
    QCOMPARE(
        filters,
        (QStringList{QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"),
                     QStringLiteral("JPEG Image File (*.jpg)"),
                     QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("Bitmaps (*.bmp)"),
                     QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
                     QStringLiteral("Metafiles (*.wmf)")}));
    QVERIFY(hasPreview);
    // The width sets the scale: 149 * 200 / 227 is about 131.3, which gives a height of 131.
    QCOMPARE(previewSize, QSize(200, 131)); // 227 x 149, scaled to the 200-pixel pane
    QCOMPARE(brokenPreview, QStringLiteral("(brak podglądu)"));
    QVERIFY(window.SourceBitmap);
    QCOMPARE(window.SourceBitmap->Width(), 227);
    QCOMPARE(window.SourceBitmap->Height(), 149);
}

void TestLoadPicture::cancelledDialogChangesNothing()
{
    MainWindow window;
    // The rejection is queued before the action is triggered, since the modal dialog would
    // otherwise block the test with nothing to close it.
    QTimer::singleShot(0, [] {
        if (auto* dialog = QApplication::activeModalWidget())
            static_cast<QDialog*>(dialog)->reject();
    });
    OpenActionOf(window)->trigger();
    // Cancelling leaves the pointer null, so no empty bitmap is made as it is after a failed load.
    QVERIFY(!window.SourceBitmap);
}

void TestLoadPicture::droppedNamesReachTheFileSystemAsTheyCame()
{
    // The constant is both the condition and the reason: it is null where file names may be
    // arbitrary bytes, and otherwise holds the text for the skip.
    if (kWhyNoNamesInBytes)
        QSKIP(kWhyNoNamesInBytes);
    // "zdjęcie" in Latin-2: the byte 0xea is no valid UTF-8.
    QTemporaryDir dir;
    // The literal is split after \xea because a hex escape takes in as many hex digits as follow.
    // Joined, the "c" of "cie" would become part of the escape.
    const QByteArray name = QFile::encodeName(dir.path()) + "/zdj\xea"
                                                            "cie.bmp";
    // QFile takes its names as QString, which cannot carry this byte through the UTF-8 encoding.
    // The copy therefore gets a plain name first, and std::rename then gives it the raw bytes.
    QVERIFY(QFile::copy(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")),
                        QStringLiteral("%1/tmp.bmp").arg(dir.path())));
    QVERIFY(std::rename(QFile::encodeName(dir.path() + QStringLiteral("/tmp.bmp")).constData(),
                        name.constData()) == 0);
    BoxCapture boxes;
    MainWindow window;
    // The URI is built by hand from the bytes, so 0xea travels as %EA. The slash is exempt from
    // the encoding and keeps separating the folders.
    QVERIFY(Drop(&window, "file://" + name.toPercentEncoding("/") + "\r\n"));
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('\n'))));
    QVERIFY(window.SourceBitmap);
    QCOMPARE(window.SourceBitmap->Width(), 127);
    std::remove(name.constData()); // Qt cannot name it to clean up
}

void TestLoadPicture::droppedNamesInAnyScriptLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Polish") << QStringLiteral("zdjęcie żółwia.bmp");
    QTest::newRow("Greek") << QStringLiteral("φωτογραφία.bmp");
    QTest::newRow("Chinese") << QStringLiteral("照片.bmp");
    // This name needs a surrogate pair in UTF-16, and its space, # and % must be escaped in the
    // URI. A bare # would start a fragment and cut the name short.
    QTest::newRow("outside the BMP") << QStringLiteral("\U0001F4F7 #1 50%.bmp");
}

void TestLoadPicture::droppedNamesInAnyScriptLoad()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QFile::copy(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")), path));
    BoxCapture boxes;
    MainWindow window;
    QVERIFY(Drop(&window, UriList({path})));
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('\n'))));
    QVERIFY(window.SourceBitmap);
    QCOMPARE(window.SourceBitmap->Width(), 127);
}

void TestLoadPicture::dropsAreTakenAsCopiesNeverAsMoves_data()
{
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::DropAction>("taken");
    // Together the rows fix an order of preference: copy if offered, else link, and never move. A
    // move would allow the drag source to delete the user's file after the drop.
    const auto copyOrMove = Qt::DropActions(Qt::CopyAction | Qt::MoveAction);
    QTest::newRow("copy or move") << copyOrMove << Qt::KeyboardModifiers() << Qt::CopyAction;
    // Shift makes a move the proposed action.
    QTest::newRow("copy or move, Shift held")
        << copyOrMove << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::CopyAction;
    QTest::newRow("every action") << Qt::DropActions(Qt::CopyAction | Qt::MoveAction |
                                                     Qt::LinkAction)
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::CopyAction;
    // Copy is not on offer and Shift favours the move, yet the link has to win.
    QTest::newRow("link or move") << Qt::DropActions(Qt::LinkAction | Qt::MoveAction)
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::LinkAction;
    QTest::newRow("link only") << Qt::DropActions(Qt::LinkAction) << Qt::KeyboardModifiers()
                               << Qt::LinkAction;
    // With nothing but a move on offer the drop is refused, and no picture is loaded.
    QTest::newRow("move only") << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers()
                               << Qt::IgnoreAction;
}

void TestLoadPicture::dropsAreTakenAsCopiesNeverAsMoves()
{
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::DropAction, taken);
    BoxCapture boxes;
    MainWindow window;
    // The result is compared as a drop action, the one reported back to the drag source, and not
    // just as accepted or refused.
    QCOMPARE(Drop(&window, UriList({TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))}), offered,
                  modifiers),
             taken);
    QVERIFY(boxes.boxes.empty());
    if (taken == Qt::IgnoreAction) {
        QVERIFY(!window.SourceBitmap);
        // Refused at every step of the drag, so the cursor says so throughout.
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"),
                     UriList({TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))}));
        // A drop alone would not show what the window answers while the mouse is still moving, so
        // a move event with the same data and actions is sent directly.
        QDragMoveEvent move(QPoint(20, 20), offered, &mime, Qt::NoButton, modifiers);
        QApplication::sendEvent(&window, &move);
        QVERIFY(!move.isAccepted());
    } else {
        QVERIFY(window.SourceBitmap);
        QCOMPARE(window.SourceBitmap->Width(), 127);
    }
}

void TestLoadPicture::messageBoxesShowNamesAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    // Each name would look different if the box took it for rich text: the tag would vanish and
    // turn the y bold, and the entity in the next row would show as a single &.
    QTest::newRow("bold tag") << QStringLiteral("x<b>y.jpg");
    QTest::newRow("entity") << QStringLiteral("a&amp;b.jpg");
    QTest::newRow("image tag") << QStringLiteral(
        "<img src=\"/usr/share/pixmaps/debian-logo.png\">.jpg");
    QTest::newRow("newline") << QStringLiteral("first\nsecond.jpg");
}

void TestLoadPicture::messageBoxesShowNamesAsTheyAre()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // The file is never created, so the load fails and the error box has to quote the name.
    const QString missing = dir.filePath(name);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The real box, read while it is open.
    QString shown;
    // The start value differs from the expected PlainText, so the check passes only if the lambda
    // has really read a box.
    Qt::TextFormat labelFormat = Qt::AutoText;
    // The box is modal and holds up Drop() until it is closed, so the code that reads and accepts
    // it must be queued beforehand.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // This is the object name Qt gives to the label with the main text of a QMessageBox.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        shown = label->text();
        labelFormat = label->textFormat();
        box->accept();
    });
    QVERIFY(Drop(&window, UriList({missing})));
    QCOMPARE(shown,
             QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
    QCOMPARE(labelFormat, Qt::PlainText);

    // The help box is plain text as well.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        labelFormat = box->textFormat();
        box->accept();
    });
    // The value is set back before the help box opens. Otherwise the PlainText left by the first
    // box would satisfy the last check by itself.
    labelFormat = Qt::AutoText;
    HelpActionOf(window)->trigger();
    QCOMPARE(labelFormat, Qt::PlainText);
}

void TestLoadPicture::waitCursorShowsWhileAPictureLoads_data()
{
    // A file, made in `dir` where the fixtures have none; whether the load
    // puts a picture on screen, and how many boxes it opens.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("painted");
    QTest::addColumn<int>("boxCount");
    QTest::newRow("picture") << TestData(QStringLiteral("jpeg/testorig.jpg")) << true << 0;
    QTest::newRow("damaged") << TestData(QStringLiteral("bmpsuite/b/shortfile.bmp")) << false << 1;
    QTest::newRow("missing") << QStringLiteral("/nonexistent/a.bmp") << false << 1;
    // This bare name and the one in the next row are markers: the test swaps them for paths in its
    // temporary folder, which does not exist yet when the rows are made.
    QTest::newRow("refused folder") << QStringLiteral("folder.jpg") << false << 1;
    // A refused extension still repaints, because the view is cleared to an empty picture. Hence
    // this row has both a paint and a box.
    QTest::newRow("unsupported") << QStringLiteral("photo.png") << true << 1;
}

void TestLoadPicture::waitCursorShowsWhileAPictureLoads()
{
    QFETCH(QString, file);
    QFETCH(bool, painted);
    QFETCH(int, boxCount);
    QTemporaryDir dir;
    // The folder bears a supported extension, so the name gives no ground for refusal and the
    // failure has to come from reading it.
    if (file == QLatin1String("folder.jpg")) {
        file = dir.filePath(file);
        QVERIFY(QDir().mkdir(file));
    } else if (file == QLatin1String("photo.png")) {
        file = dir.filePath(file);
        QVERIFY(QFile::copy(TestData(QStringLiteral("jpeg/testorig.jpg")), file));
    }
    // The override cursor when the picture is painted and when a box opens.
    auto overrideShape = []() -> std::optional<Qt::CursorShape> {
        // Qt returns null when no override cursor is set, and that becomes nullopt here. "No
        // override" thus stays distinct from any real shape.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? std::optional(cursor->shape()) : std::nullopt;
    };
    std::vector<std::optional<Qt::CursorShape>> atPaint;
    std::vector<std::optional<Qt::CursorShape>> atBox;
    // The hook notes the cursor at the moment a box is due. It refers to locals of this test, so
    // it is taken off again below.
    SetMessageHook([&](QWidget*, QMessageBox::Icon, const QString&, const QString&) {
        atBox.push_back(overrideShape());
    });
    struct PaintWatch : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                seen();
            // Returning false lets the event go on to the widget, so watching does not stop the
            // picture from being painted.
            return false;
        }
    } watch;
    watch.seen = [&] { atPaint.push_back(overrideShape()); };
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The filter goes in after the window is exposed, so the first paint of the empty window is
    // not counted. It comes off right after the drop, before later repaints can add entries.
    PictureWidgetOf(window)->installEventFilter(&watch);
    Drop(&window, UriList({file}));
    PictureWidgetOf(window)->removeEventFilter(&watch);
    SetMessageHook({});
    // The picture is on screen while the wait cursor still shows; every box
    // opens after it went.
    if (painted)
        QCOMPARE(atPaint, (std::vector<std::optional<Qt::CursorShape>>{Qt::WaitCursor}));
    // A vector built from a count holds that many empty optionals: a boxCount of 1 gives
    // {nullopt}. One comparison thus checks both the number of boxes and that no override cursor
    // was set when they opened.
    QCOMPARE(atBox, std::vector<std::optional<Qt::CursorShape>>(std::size_t(boxCount)));
    // Override cursors form a stack, so null here means that each one set during the load was also
    // restored, on the failing paths too.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// The macro supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT
// is defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestLoadPicture)
#include "tst_load_picture.moc"
