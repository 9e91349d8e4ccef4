// Loading many files in one run, and running out of memory: the program
// keeps working, shows an error for every bad file, and holds no more memory
// than the picture it shows.
#include "PeakMemory.h"
#include "app/MainWindow.h"
#include "decoders/JpegReader.h"
#include "decoders/JpegSyncBands.h"
#include "decoders/PictureFile.h"
#include "tests/BoxCapture.h"
#include "tests/FileDrops.h"
#include "tests/JpegScans.h"
#include "tests/TestData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vireska;

namespace {

QString Copy(const QTemporaryDir& dir, const QString& from, const QString& name, qsizetype bytes,
             const QByteArray& patch = {}, qsizetype at = 0)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = in.readAll().left(bytes);
    if (!patch.isEmpty())
        data.replace(at, patch.size(), patch);
    QFile out(dir.filePath(name));
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() ? out.fileName()
                                                                            : QString();
}

// A JPEG whose frame header claims 16 000 x 16 000 pixels, and a bitmap too.
QStringList HugeClaims(const QTemporaryDir& dir)
{
    const QString jpeg = TestData(QStringLiteral("jpeg/testorig.jpg"));
    QFile in(jpeg);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const qsizetype frame = in.readAll().indexOf("\xff\xc0");
    return {Copy(dir, jpeg, QStringLiteral("huge.jpg"), 1 << 20, QByteArray("\x3e\x80\x3e\x80", 4),
                 frame + 5),
            // RLE, whose short data is decoded into the whole picture.
            Copy(dir, TestData(QStringLiteral("bmpsuite/g/pal8rle.bmp")),
                 QStringLiteral("huge.bmp"), 1 << 20, QByteArray("\x80\x3e\0\0\x80\x3e\0\0", 8),
                 18)};
}

} // namespace

class TestLongRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thousandLoadsKeepMemoryFlat();
    void runningOutOfMemoryIsAnError_data();
    void runningOutOfMemoryIsAnError();
};

void TestLongRun::thousandLoadsKeepMemoryFlat()
{
    QTemporaryDir dir;
    // A 20-megapixel photo, the largest picture of the run.
    const QString big = dir.filePath(QStringLiteral("photo20mp.jpg"));
    {
        QImage photo(5472, 3648, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        QVERIFY(photo.save(big, "JPEG", 80));
    }
    // The same with a restart marker at every MCU row: decoded in bands.
    const QString bigInBands = dir.filePath(QStringLiteral("photo20mp-restart.jpg"));
    QCOMPARE(QProcess::execute(QStringLiteral("jpegtran"),
                               {QStringLiteral("-restart"), QStringLiteral("1"),
                                QStringLiteral("-outfile"), bigInBands, big}),
             0);
    const qint64 largest = 3 * qint64(5472) * 3648;
    QStringList good{big};
    for (const char* name :
         {"jpeg/testorig.jpg", "jpeg/testimgint.jpg", "jpeg/progressive.jpg", "bmpsuite/g/pal8.bmp",
          "bmpsuite/g/rgb24.bmp", "bmpsuite/g/pal4rle.bmp", "bmpsuite/g/rgb32bf.bmp"})
        good << TestData(QString::fromLatin1(name));
    // A progressive photo whose second scan names no component: it fails
    // once its coefficients, on huge pages, are allocated and partly read.
    const QString progressive = dir.filePath(QStringLiteral("progressive.jpg"));
    {
        QImageWriter writer(progressive, "JPEG");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(QImage(big).copy(0, 0, 2400, 1800)));
    }
    QFile progressiveFile(progressive);
    QVERIFY(progressiveFile.open(QIODevice::ReadOnly));
    const QByteArray progressiveData = progressiveFile.readAll();
    const qsizetype secondScan = ScanHeader(progressiveData, 2);
    QVERIFY(secondScan > 0);
    const QString badScan = Copy(dir, progressive, QStringLiteral("badscan.jpg"),
                                 progressiveData.size(), "\x77", secondScan + 5);
    QStringList damaged{
        badScan,
        Copy(dir, TestData(QStringLiteral("jpeg/testorig.jpg")), QStringLiteral("cut.jpg"), 300),
        TestData(QStringLiteral("jpeg/testorig12.jpg")), QStringLiteral("/nonexistent/x.jpg"),
        dir.path() + QStringLiteral("/")};
    for (const QFileInfo& b : QDir(TestData(QStringLiteral("bmpsuite/b")))
                                  .entryInfoList({QStringLiteral("*.bmp")}, QDir::Files))
        damaged << b.filePath();
    // Only those that really fail: some of the suite's bad files can be read.
    damaged.removeIf([](const QString& f) {
        try {
            Bitmap picture;
            return ReadPictureFile(f.toUtf8().toStdString(), picture) != PictureKind::Unsupported;
        } catch (const std::exception&) {
            return false;
        }
    });
    QVERIFY(damaged.contains(badScan));

    BoxCapture boxes;
    MainWindow window;
    const qint64 before = ResidentBytesInUse();
    int shownErrors = 0, loaded = 0;
    const std::uint64_t bandDecodesBefore = JpegBandDecodes(),
                        skipDecodesBefore = JpegSyncBandDecodes();
    for (int i = 0; i < 1000; ++i) {
        // Good and damaged in turn; a big photo every 25th good one, with and
        // without restart markers in turn.
        const int k = i / 2;
        const QString file = i % 2 == 0 ? (k % 50 == 0   ? big
                                           : k % 25 == 0 ? bigInBands
                                                         : good[1 + k % (good.size() - 1)])
                                        : damaged[k % damaged.size()];
        const std::size_t boxesBefore = boxes.boxes.size();
        QVERIFY(Drop(&window, UriList({file})));
        const bool failed = boxes.boxes.size() > boxesBefore;
        if (i % 2 == 0) {
            QVERIFY2(!failed, qPrintable(file + QStringLiteral(": ") +
                                         boxes.Texts().join(QLatin1Char(' '))));
            QVERIFY(window.SourceBitmap && !window.SourceBitmap->Empty());
            ++loaded;
        } else {
            QVERIFY2(failed, qPrintable(file));
            QVERIFY(window.SourceBitmap && window.SourceBitmap->Empty());
            ++shownErrors;
        }
    }
    QCOMPARE(loaded, 500);
    // The photos with markers in bands at them; sequential ones without, skipping.
    const std::uint64_t skipping = JpegSyncBandDecodes() - skipDecodesBefore;
    QCOMPARE(JpegBandDecodes() - bandDecodesBefore - skipping, std::uint64_t(10));
    QVERIFY(skipping >= 10);
    QVERIFY(shownErrors > 400);
    const qint64 after = ResidentBytesInUse();
    constexpr qint64 kConstant = qint64(32) << 20;
    qInfo("resident memory: %lld MiB before, %lld MiB after the last load (bound %lld MiB)",
          before >> 20, after >> 20, (before + largest + kConstant) >> 20);
    if (!kSanitized)
        QVERIFY(after <= before + largest + kConstant);
}

void TestLongRun::runningOutOfMemoryIsAnError_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("JPEG of 16000 x 16000") << 0;
    QTest::newRow("bitmap of 16000 x 16000") << 1;
}

void TestLongRun::runningOutOfMemoryIsAnError()
{
    if (kSanitized)
        QSKIP("the sanitizer's shadow memory does not fit an address-space limit");
    QFETCH(int, which);
    QTemporaryDir dir;
    const QString file = HugeClaims(dir).at(which);
    BoxCapture boxes;
    MainWindow window;
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("jpeg/testorig.jpg"))})));
    // Room for 200 MiB more than the process holds: not for the picture's 768.
    if constexpr (!AddressSpaceLimit::kAvailable)
        QSKIP("this system sets no limit on a process's memory");
    AddressSpaceLimit limit(qint64(200) << 20);
    QVERIFY(limit.Set());
    const bool dropped = Drop(&window, UriList({file}));
    QVERIFY(limit.Lift());
    QVERIFY(dropped);
    QCOMPARE(boxes.boxes.size(), std::size_t(1));
    QVERIFY2(boxes.boxes[0].text.startsWith(QStringLiteral("Out of memory")),
             qPrintable(boxes.boxes[0].text));
    QVERIFY(window.SourceBitmap && window.SourceBitmap->Empty());
    // And the program goes on.
    QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))})));
    QCOMPARE(window.SourceBitmap->Width(), 127);
}

QTEST_MAIN(TestLongRun)
#include "tst_long_run.moc"
