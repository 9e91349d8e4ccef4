// The open dialog's preview pane: made on a worker, the newest selection
// wins, unreadable files show that they have no preview.
#include "PreviewPane.h"
#include "TestData.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

using namespace vireska;

namespace {

constexpr int kSide = 200;

// The colour the pane shows in its middle.
QColor ShownColour(const QLabel& pane)
{
    const QImage image = pane.pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestPreviewPane : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheSelectedPicture_data();
    void showsTheSelectedPicture();
    void newestSelectionWins();
    void unreadableFilesShowNoPreview_data();
    void unreadableFilesShowNoPreview();
    void closingWhilePreviewingNeitherWaitsNorLeaks();
};

void TestPreviewPane::showsTheSelectedPicture_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG, by the program's decoder") << "jpg";
    QTest::newRow("bitmap, by the program's decoder") << "bmp";
    QTest::newRow("PNG, by Qt's reader") << "png";
}

void TestPreviewPane::showsTheSelectedPicture()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    QImage picture(900, 600, QImage::Format_RGB32);
    picture.fill(QColor(40, 160, 90));
    const QString path = dir.filePath(QStringLiteral("solid.") + format);
    QVERIFY(picture.save(path, nullptr, 95));
    PreviewPane pane(kSide, nullptr);
    QSignalSpy shown(&pane, &PreviewPane::PreviewShown);
    pane.ShowPreviewOf(path);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(pane.pixmap().size(), QSize(200, 133));
    const QColor c = ShownColour(pane);
    QVERIFY2(std::abs(c.red() - 40) <= 3 && std::abs(c.green() - 160) <= 3 &&
                 std::abs(c.blue() - 90) <= 3,
             qPrintable(c.name()));
}

void TestPreviewPane::newestSelectionWins()
{
    // Large pictures of different colours, selected one after another
    // faster than their previews are made.
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        QImage picture(2400, 1600, QImage::Format_RGB32);
        picture.fill(QColor(i * 40, 255 - i * 40, 128));
        files << dir.filePath(
            QStringLiteral("photo%1.%2").arg(i).arg(QLatin1String(i % 2 ? "bmp" : "jpg")));
        QVERIFY(picture.save(files.last(), nullptr, 90));
    }
    PreviewPane pane(kSide, nullptr);
    QStringList history;
    connect(&pane, &PreviewPane::PreviewShown, &pane,
            [&](const QString& path) { history << path; });
    for (int round = 0; round < 3; ++round)
        for (const QString& f : files)
            pane.ShowPreviewOf(f);
    QTRY_VERIFY(history.contains(files.last()));
    // Whatever finishes late is dropped: nothing comes after the newest.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
    QCOMPARE(history.last(), files.last());
    QCOMPARE(history.count(files.last()), 1);
    QVERIFY(std::abs(ShownColour(pane).red() - 200) <= 3);
}

void TestPreviewPane::unreadableFilesShowNoPreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("damaged .jpg") << "@damaged.jpg";
    QTest::newRow("missing .jpg") << "/nonexistent/x.jpg";
    QTest::newRow("a folder named x.jpg") << "@x.jpg";
    QTest::newRow("a FIFO named x.jpg") << "@fifo.jpg";
    QTest::newRow("a PNG that is not one") << "@fake.png";
}

void TestPreviewPane::unreadableFilesShowNoPreview()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QString path = file;
    if (file.startsWith(QLatin1Char('@'))) {
        path = dir.filePath(file.mid(1));
        if (file == QLatin1String("@x.jpg")) {
            QVERIFY(QDir(dir.path()).mkdir(file.mid(1)));
        } else if (file == QLatin1String("@fifo.jpg")) {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray("\xff\xd8\xff\xe0 not really", 16) + QByteArray(500, 'x'));
        }
    }
    PreviewPane pane(kSide, nullptr);
    QSignalSpy shown(&pane, &PreviewPane::PreviewShown);
    QImage good(300, 300, QImage::Format_RGB32);
    good.fill(Qt::red);
    const QString goodPath = dir.filePath(QStringLiteral("good.bmp"));
    QVERIFY(good.save(goodPath));
    pane.ShowPreviewOf(goodPath);
    QTRY_COMPARE(shown.size(), 1);
    pane.ShowPreviewOf(path);
    QTRY_COMPARE(shown.size(), 2);
    QVERIFY(pane.pixmap().isNull());
    QCOMPARE(pane.text(), QStringLiteral("(brak podglądu)"));
    // And the pane goes on working.
    pane.ShowPreviewOf(goodPath);
    QTRY_COMPARE(shown.size(), 3);
    QCOMPARE(pane.pixmap().size(), QSize(200, 200));
}

void TestPreviewPane::closingWhilePreviewingNeitherWaitsNorLeaks()
{
    QTemporaryDir dir;
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    QVERIFY(picture.save(path, nullptr, 90));
    auto* pane = new PreviewPane(kSide, nullptr);
    pane->ShowPreviewOf(path);
    delete pane; // returns at once; the worker stops and its result is dropped
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(); // a late result finds no pane (sanitizers watch)
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

QTEST_MAIN(TestPreviewPane)
#include "tst_preview_pane.moc"
