// Opening pictures in the real main window: the dialog, file drops, and what
// a load resets, keeps and leaves behind when it fails.
#define QTEST_QPA_MOUSE_HANDLING // mouse events through the window system, as real ones

#include "BmpReader.h"
#include "BoxCapture.h"
#include "ImageComponent.h"
#include "MessageBox.h"
#include "StatusBar.h"
#include "TestData.h"
#include "TestPrinters.h"
#include "kodMainForm.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace vireska;

namespace {

// Drops a raw text/uri-list on the window, as a file manager does.
bool Drop(QWidget* window, const QByteArray& uriList)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriList);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

QByteArray UriList(const QStringList& files)
{
    QByteArray list;
    for (const QString& f : files)
        list += QUrl::fromLocalFile(f).toEncoded() + "\r\n";
    return list;
}

// The view shows the picture's top-left part unscaled.
void VerifyViewShows(TMainForm& form, const Bitmap& picture)
{
    Bitmap& view = form.Paint->Picture();
    QCOMPARE(view.Width(), picture.Width());
    QCOMPARE(view.Height(), picture.Height());
    for (int y = 0; y < view.StoredHeight(); ++y)
        for (int x = 0; x < view.StoredWidth(); ++x)
            QCOMPARE(view.Pixel(x, y), picture.Pixel(x, y));
}

} // namespace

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
};

void TestLoadPicture::dropLoadsTheFirstFileOnly()
{
    BoxCapture boxes;
    TMainForm form;
    QVERIFY(!form.SourceBitmap);
    const QString first = TestData(QStringLiteral("bmpsuite/g/pal8.bmp"));
    QVERIFY(Drop(&form, UriList({first, TestData(QStringLiteral("jpeg/testorig.jpg")),
                                 TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))})));
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('\n'))));
    Bitmap expected;
    ReadBmpFile(first.toStdString(), expected);
    QVERIFY(form.SourceBitmap);
    QCOMPARE(form.SourceBitmap->Width(), expected.Width());
    QCOMPARE(form.SourceBitmap->Height(), expected.Height());
    QCOMPARE(form.SourceBitmap->Format(), PixelFormat::Bgr24);
    VerifyViewShows(form, expected);
}

void TestLoadPicture::dropsWithoutLocalFilesAreRefused()
{
    TMainForm form;
    QVERIFY(!Drop(&form, "https://example.org/photo.jpg\r\n"));
    QVERIFY(!Drop(&form, "# only a comment\r\n"));
    QVERIFY(!form.SourceBitmap);
}

void TestLoadPicture::loadResetsTheViewAndKeepsTheSamples()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Samples.Append(10, 20, 30);
    form.Samples.Append(30, 40, 50);
    form.WykresMouseMove(ShiftState(), 170, 0);
    const QImage chartBefore = form.Wykres->Picture().ImageView().copy();
    form.View.ViewOffset = {10, -5};
    form.View.LastMousePos = {100, 100};
    form.View.LineStart = {3, 4};
    QVERIFY(Drop(&form, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    QCOMPARE(form.SourceBitmap->Width(), 227);
    QCOMPARE(form.View.ViewOffset, QPoint(0, 0));
    QCOMPARE(form.View.LineStart, QPoint(-1, -1));
    QCOMPARE(form.View.LineEnd, QPoint(-1, -1));
    // The view rendered itself once for the position (0, 0).
    QCOMPARE(form.View.LastMousePos, QPoint(0, 0));
    QCOMPARE(form.Status->PanelText(0), QStringLiteral("Przesuniecie X: 0"));
    QCOMPARE(form.Status->PanelText(1), QStringLiteral("Przesuniecie Y: 0"));
    QCOMPARE(form.Samples.Count(), 2);
    QCOMPARE(form.Wykres->Picture().ImageView(), chartBefore); // the chart is not redrawn

    // A second picture keeps the samples too.
    QVERIFY(Drop(&form, UriList({TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))})));
    QCOMPARE(form.SourceBitmap->Width(), 127);
    QCOMPARE(form.Samples.Count(), 2);
}

void TestLoadPicture::failedLoadKeepsTheLastRendering_data()
{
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
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(Drop(&form, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    form.View.ViewOffset = {-20, 7};
    const ViewState viewBefore = form.View;
    const QImage shown = form.Paint->Picture().ImageView().copy();
    QVERIFY(Drop(&form, UriList({file})));
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY2(boxes.boxes[0].text.startsWith(message), qPrintable(boxes.boxes[0].text));
    QCOMPARE(boxes.boxes[0].flags, MB_ICONERROR);
    QVERIFY(form.SourceBitmap);
    QVERIFY(form.SourceBitmap->Empty());
    QVERIFY(form.View == viewBefore);
    QCOMPARE(form.Paint->Picture().ImageView(), shown);
    // With the working picture empty, the view and the gestures ignore the mouse.
    QTest::mousePress(form.Paint, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(form.Paint, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(form.Paint, QPoint(30, 30));
    QCOMPARE(form.Samples.Count(), 0);
    QVERIFY(form.View == viewBefore);
    QCOMPARE(form.Paint->Picture().ImageView(), shown);
    // The window keeps working: the next load succeeds.
    QVERIFY(Drop(&form, UriList({TestData(QStringLiteral("bmpsuite/g/pal4.bmp"))})));
    QCOMPARE(form.SourceBitmap->Width(), 127);
}

void TestLoadPicture::unsupportedExtensionGivesAnEmptyPictureAndSaysWhy()
{
    BoxCapture boxes;
    TMainForm form;
    QVERIFY(Drop(&form, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile::copy(TestData(QStringLiteral("jpeg/testorig.jpg")), jpeg));
    form.View.ViewOffset = {4, 4};
    QVERIFY(Drop(&form, UriList({jpeg})));
    QVERIFY(form.SourceBitmap->Empty());
    QVERIFY(form.Paint->Picture().Empty());
    QVERIFY(form.View == ViewState{});
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Można otwierać tylko pliki .jpg i .bmp.")});
    QCOMPARE(boxes.boxes[0].flags, MB_ICONINFORMATION);
}

void TestLoadPicture::dialogHasTheFiltersAndLoadsTheChosenFile()
{
    TMainForm form;
    const QString file = TestData(QStringLiteral("jpeg/testimgint.jpg"));
    QStringList filters;
    QString directory;
    bool hasPreview = false;
    QSize previewSize;
    QString brokenPreview;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        auto* preview = dialog->findChild<QLabel*>(QStringLiteral("preview"));
        hasPreview = preview != nullptr;
        if (!preview)
            return;
        // The preview shows what loading gives, scaled to fit the pane.
        Q_EMIT dialog->currentChanged(TestData(QStringLiteral("bmpsuite/b/shortfile.bmp")));
        brokenPreview = preview->text();
        Q_EMIT dialog->currentChanged(file);
        previewSize = preview->pixmap().size();
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    form.Otwrz1->trigger();
    QCOMPARE(
        filters,
        (QStringList{QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"),
                     QStringLiteral("JPEG Image File (*.jpg)"),
                     QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("Bitmaps (*.bmp)"),
                     QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
                     QStringLiteral("Metafiles (*.wmf)")}));
    QCOMPARE(directory, QCoreApplication::applicationDirPath());
    QVERIFY(hasPreview);
    QCOMPARE(previewSize, QSize(200, 131)); // 227 x 149, scaled to the 200-pixel pane
    QCOMPARE(brokenPreview, QStringLiteral("(brak podglądu)"));
    QVERIFY(form.SourceBitmap);
    QCOMPARE(form.SourceBitmap->Width(), 227);
    QCOMPARE(form.SourceBitmap->Height(), 149);
}

void TestLoadPicture::cancelledDialogChangesNothing()
{
    TMainForm form;
    QTimer::singleShot(0, [] {
        if (auto* dialog = QApplication::activeModalWidget())
            static_cast<QDialog*>(dialog)->reject();
    });
    form.Otwrz1->trigger();
    QVERIFY(!form.SourceBitmap);
}

void TestLoadPicture::droppedNamesReachTheFileSystemAsTheyCame()
{
    // "zdjęcie" in Latin-2: the byte 0xea is no valid UTF-8.
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path()) + "/zdj\xea"
                                                            "cie.bmp";
    QVERIFY(QFile::copy(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")),
                        QStringLiteral("%1/tmp.bmp").arg(dir.path())));
    QVERIFY(std::rename(QFile::encodeName(dir.path() + QStringLiteral("/tmp.bmp")).constData(),
                        name.constData()) == 0);
    BoxCapture boxes;
    TMainForm form;
    QVERIFY(Drop(&form, "file://" + name.toPercentEncoding("/") + "\r\n"));
    QVERIFY2(boxes.boxes.empty(), qPrintable(boxes.Texts().join(QLatin1Char('\n'))));
    QVERIFY(form.SourceBitmap);
    QCOMPARE(form.SourceBitmap->Width(), 127);
    std::remove(name.constData()); // Qt cannot name it to clean up
}

QTEST_MAIN(TestLoadPicture)
#include "tst_load_picture.moc"
