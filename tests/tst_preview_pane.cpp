// The open dialog's preview pane: made on a worker, the newest selection
// wins, unreadable files show that they have no preview.
#include "NotARegularFile.h"
#include "PeakMemory.h"
#include "ThreadLimit.h"
#include "picture/Bitmap.h"
#include "tests/TestData.h"
#include "tests/shims/FailingThreadStart.h"
#include "ui/DetachedWork.h"
#include "ui/PreviewPane.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>

using namespace vireska;

namespace {

constexpr int kSide = 200;

// The colour the pane shows in its middle.
QColor ShownColor(const QLabel& pane)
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
    void jpegFilesPreviewByTheirContent_data();
    void jpegFilesPreviewByTheirContent();
    void claimsOfHugePicturesHaveNoPreview_data();
    void claimsOfHugePicturesHaveNoPreview();
    void withoutThreadsThereIsNoPreview();
    void theProgramEndsAtOnceWhateverItPreviewed_data();
    void theProgramEndsAtOnceWhateverItPreviewed();
};

void TestPreviewPane::showsTheSelectedPicture_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("JPEG, by the program's decoder") << "jpg";
    QTest::newRow("bitmap, by the program's decoder") << "bmp";
    QTest::newRow("icon, by Qt's reader") << "ico";
}

void TestPreviewPane::showsTheSelectedPicture()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    // An icon has at most 256 x 256 pixels.
    QImage picture = format == QLatin1String("ico") ? QImage(240, 160, QImage::Format_RGB32)
                                                    : QImage(900, 600, QImage::Format_RGB32);
    picture.fill(QColor(40, 160, 90));
    const QString path = dir.filePath(QStringLiteral("solid.") + format);
    QVERIFY(picture.save(path, nullptr, 95));
    PreviewPane pane(kSide, nullptr);
    QSignalSpy shown(&pane, &PreviewPane::PreviewShown);
    pane.ShowPreviewOf(path);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(pane.pixmap().size(), QSize(200, 133));
    const QColor c = ShownColor(pane);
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
    QVERIFY(WaitForDetachedWork(std::chrono::seconds(10)));
    QTest::qWait(100);
    QCOMPARE(history.last(), files.last());
    QCOMPARE(history.count(files.last()), 1);
    QVERIFY(std::abs(ShownColor(pane).red() - 200) <= 3);
}

void TestPreviewPane::unreadableFilesShowNoPreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("damaged .jpg") << "@damaged.jpg";
    QTest::newRow("missing .jpg") << "/nonexistent/x.jpg";
    QTest::newRow("a folder named x.jpg") << "@x.jpg";
    QTest::newRow("a FIFO named x.jpg") << "@fifo.jpg";
    QTest::newRow("a FIFO named x.jpeg") << "@fifo.jpeg";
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
        } else if (file.startsWith(QLatin1String("@fifo"))) {
            path = NotARegularFile(dir, file.mid(1));
            QVERIFY(!path.isEmpty());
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
    QVERIFY(WaitForDetachedWork(std::chrono::seconds(10)));
    QCoreApplication::processEvents(); // a late result finds no pane (sanitizers watch)
}

void TestPreviewPane::jpegFilesPreviewByTheirContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".jpeg") << "photo.jpeg";
    QTest::newRow(".jpe") << "photo.jpe";
    QTest::newRow("no extension") << "photo";
}

void TestPreviewPane::jpegFilesPreviewByTheirContent()
{
    QFETCH(QString, name);
    // A progressive JPEG: by Qt's reader it would take its whole
    // coefficients; by the program's, its first scan at 1/8.
    QTemporaryDir dir;
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
    QImageWriter writer(dir.filePath(QStringLiteral("photo.jpg")), "JPEG");
    writer.setProgressiveScanWrite(true);
    QVERIFY(writer.write(picture));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("photo.jpg")), dir.filePath(name)));
    const std::atomic<bool> stop{false};
    const std::optional<QImage> asJpg =
        MakePreview(dir.filePath(QStringLiteral("photo.jpg")), kSide, stop);
    const std::optional<QImage> asNamed = MakePreview(dir.filePath(name), kSide, stop);
    QVERIFY(asJpg && asNamed && !asJpg->isNull());
    QCOMPARE(*asNamed, *asJpg);
}

void TestPreviewPane::claimsOfHugePicturesHaveNoPreview_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("kind");
    for (const QString& extension : {QStringLiteral("jpeg"), QStringLiteral("jpg")}) {
        for (int side : {16000, 20000, 30000, 65500})
            QTest::addRow("%d x %d as .%s", side, side, qPrintable(extension))
                << extension << side << QString();
        // What the first-scan decoder once left to libjpeg, whose
        // buffered-image mode allocates every coefficient (772 MB to 1.5 GB).
        for (const char* kind : {"Adobe transform 0", "ids R, G, B", "restart interval"})
            QTest::addRow("16000 x 16000 as .%s, %s", qPrintable(extension), kind)
                << extension << 16000 << QString::fromLatin1(kind);
    }
}

namespace {

// The bomb of claimsOfHugePicturesHaveNoPreview made RGB (by an Adobe
// marker or by its component ids, with no JFIF marker to say YCbCr), or
// given a restart interval that its data does not follow.
void MakeBombOfKind(QByteArray& data, const QString& kind)
{
    if (kind.isEmpty())
        return;
    if (data.mid(2, 2) == "\xff\xe0") // JFIF
        data.remove(2, 2 + (uchar(data[4]) << 8 | uchar(data[5])));
    if (kind.startsWith(QLatin1String("Adobe")))
        data.insert(2, QByteArray("\xff\xee\x00\x0e"
                                  "Adobe\x00\x64\x00\x00\x00\x00\x00",
                                  16));
    if (kind.startsWith(QLatin1String("restart")))
        data.insert(int(data.indexOf("\xff\xda")), QByteArray("\xff\xdd\x00\x04\x00\x01", 6));
    if (kind.startsWith(QLatin1String("ids"))) {
        const qsizetype frame = data.indexOf("\xff\xc2");
        for (int c = 0; c < 3; ++c)
            data[frame + 10 + 3 * c] = "RGB"[c];
        for (qsizetype sos = data.indexOf("\xff\xda"); sos >= 0;
             sos = data.indexOf("\xff\xda", sos + 2))
            for (int c = 0; c < uchar(data[sos + 4]); ++c)
                data[sos + 5 + 2 * c] = "RGB"[uchar(data[sos + 5 + 2 * c]) - 1];
    }
}

} // namespace

void TestPreviewPane::claimsOfHugePicturesHaveNoPreview()
{
    QFETCH(QString, extension);
    QFETCH(int, side);
    QFETCH(QString, kind);
    // A small progressive JPEG whose frame header claims side x side pixels:
    // over the size that can be opened, or (16000) within it, where its
    // first scan's data stops after one MCU and the rest shows gray, as
    // libjpeg makes it.
    QTemporaryDir dir;
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(QColor(10, 200, 30));
    QBuffer buffer;
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    QVERIFY(writer.write(small));
    QByteArray data = buffer.data();
    const qsizetype frame = data.indexOf("\xff\xc2");
    QVERIFY(frame > 0);
    const char dimensions[4] = {char(side >> 8), char(side & 0xff), char(side >> 8),
                                char(side & 0xff)};
    data.replace(frame + 5, 4, QByteArray(dimensions, 4));
    MakeBombOfKind(data, kind);
    const QString path = dir.filePath(QStringLiteral("bomb.") + extension);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(data) == data.size());
    out.close();
    qInfo("%lld bytes", qlonglong(data.size()));

    if (!ResetPeakMemory())
        QSKIP("This kernel cannot reset the peak memory (clear_refs)");
    const qint64 base = MemoryInUseKib();
    QElapsedTimer took;
    took.start();
    const std::atomic<bool> stop{false};
    const std::optional<QImage> preview = MakePreview(path, kSide, stop);
    const qint64 ms = took.elapsed();
    const qint64 rise = PeakMemoryRiseKib(base);
    qInfo("%lld ms, peak memory %lld KiB above the start", ms, rise);
    QVERIFY(preview);
    // Data that does not follow its restart interval is libjpeg's to judge,
    // and the memory it may take for a preview refuses this one.
    if (std::int64_t(side) * side > kMaxPixels || kind.startsWith(QLatin1String("restart")))
        QVERIFY(preview->isNull());
    else
        QCOMPARE(preview->size(), QSize(kSide, kSide));
    QVERIFY2(ms < (kSanitized ? 2000 : 500), qPrintable(QString::number(ms)));
    // Within the size that opens, its 1/8 picture (2000 x 2000 here: 12 MB,
    // and 16 MB as an image) and a byte a block: never the gigabytes a
    // whole picture's coefficients would take.
    QVERIFY2(rise < (kSanitized ? 96 : 48) * 1024, qPrintable(QString::number(rise)));
}

void TestPreviewPane::withoutThreadsThereIsNoPreview()
{
    PreviewPane pane(kSide, nullptr);
    QSignalSpy shown(&pane, &PreviewPane::PreviewShown);
    testing::FailThreadStart = true;
    pane.ShowPreviewOf(TestData(QStringLiteral("jpeg/testorig.jpg")));
    testing::FailThreadStart = false;
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(testing::RefusedThreadStarts > 0);
    QVERIFY(pane.pixmap().isNull());
    QCOMPARE(pane.text(), QStringLiteral("(brak podglądu)"));
    // Threads back, previews back.
    pane.ShowPreviewOf(TestData(QStringLiteral("jpeg/testorig.jpg")));
    QTRY_COMPARE(shown.size(), 2);
    QVERIFY(!pane.pixmap().isNull());
}

void TestPreviewPane::theProgramEndsAtOnceWhateverItPreviewed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("threads"); // which starts fail
    QTest::addColumn<QString>("preview"); // "shown", "none", or "" for either
    QTest::newRow("a preview whose thread did not start") << "jpeg/testorig.jpg"
                                                          << "--refuse-threads"
                                                          << "none";
    QTest::newRow("a 4096 x 2304 photo, no thread but the preview's starting")
        << "@photo.jpg"
        << "--refuse-threads-off-main"
        << "shown";
    QTest::newRow("a 4096 x 2304 photo under a real thread limit") << "@photo.jpg"
                                                                   << "--thread-limit"
                                                                   << "shown";
    QTest::newRow("a FIFO named x.jpeg") << "@fifo.jpeg"
                                         << ""
                                         << "none";
    QTest::newRow("a FIFO named x.png") << "@fifo.png"
                                        << ""
                                        << "none";
    QTest::newRow("a large photo, closed while previewing") << "@big.jpg"
                                                            << ""
                                                            << "";
}

void TestPreviewPane::theProgramEndsAtOnceWhateverItPreviewed()
{
    QFETCH(QString, file);
    QFETCH(QString, threads);
    QFETCH(QString, preview);
    QTemporaryDir dir;
    // Readable by whoever the program becomes under a real thread limit.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                                  QFile::ExeOther));
    QString path = TestData(file);
    if (file.startsWith(QLatin1Char('@'))) {
        path = dir.filePath(file.mid(1));
        if (file.startsWith(QLatin1String("@fifo"))) {
            path = NotARegularFile(dir, file.mid(1));
            QVERIFY(!path.isEmpty());
        } else {
            // Large enough that Qt would scale its preview on its pool.
            const bool big = file == QLatin1String("@big.jpg");
            QImage picture(big ? 6000 : 4096, big ? 4000 : 2304, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QVERIFY(picture.save(path, nullptr, 90));
        }
    }
    // The program: this test, as a program of its own that previews the
    // file, closes its window and ends.
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--preview-then-quit"), path};
    if (!threads.isEmpty())
        arguments << threads;
    program.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(program.waitForStarted());
    QByteArray said;
    while (!said.contains('\n') && program.waitForReadyRead(10000))
        said += program.readAllStandardOutput();
    if (said.startsWith("no thread limit")) {
        program.waitForFinished();
        QSKIP("No thread limit can be set here");
    }
    QVERIFY2(said.startsWith("closing"), said.constData());
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    const bool ended = program.waitForFinished(5000);
    const qint64 ms = sinceClosed.elapsed();
    if (!ended)
        program.kill();
    QVERIFY2(ended, "the program did not end");
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    if (!preview.isEmpty())
        QCOMPARE(said.trimmed(), "closing, preview " + preview.toLatin1());
}

namespace {

// The child of theProgramEndsAtOnceWhateverItPreviewed: a window with the
// pane previews a file (with thread starts refused, if asked: all, or all
// but the preview's own, or by a real limit), closes, and the program ends
// as any does. Says whether the pane showed a picture.
int PreviewThenQuit(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QByteArray threads = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    auto* window = new QWidget;
    auto* pane = new PreviewPane(kSide, window);
    window->show();
    bool shown = false;
    QObject::connect(pane, &PreviewPane::PreviewShown, [&] { shown = true; });
    if (threads == "--thread-limit" && !LimitThreadStarts(1)) {
        std::fputs("no thread limit\n", stdout);
        return 0;
    }
    testing::FailThreadStart = threads == "--refuse-threads";
    testing::FailThreadStartOffMainThread = threads == "--refuse-threads-off-main";
    pane->ShowPreviewOf(path);
    testing::FailThreadStart = false;
    // A big photo is still previewing after 50 ms; a FIFO never gets one.
    (void)QTest::qWaitFor([&] { return shown; },
                          path.endsWith(QLatin1String("big.jpg")) ? 50 : 5000);
    const bool picture = !pane->pixmap().isNull();
    delete window;
    std::printf("closing, preview %s\n", picture ? "shown" : "none");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--preview-then-quit") == 0)
        return PreviewThenQuit(argc, argv);
    QApplication app(argc, argv);
    TestPreviewPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview_pane.moc"
