// Previews of picture files: small and fast, yet showing the picture that
// opening the file gives.
#include "NotARegularFile.h"
#include "PeakMemory.h"
#include "PlatformSkips.h"
#include "decoders/BmpReader.h"
#include "decoders/JpegDcPreview.h"
#include "decoders/JpegMemory.h"
#include "decoders/JpegReader.h"
#include "decoders/PictureFile.h"
#include "graphics/BitmapImage.h"
#include "picture/Bitmap.h"
#include "picture/PictureError.h"
#include "tests/CraftedJpeg.h"
#include "tests/Djpeg.h"
#include "tests/FallbackPrinter.h"
#include "tests/JpegScans.h"
#include "tests/SamePixels.h"
#include "tests/TestData.h"
#include "tests/TestPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdlib>

#include <tuple>
#include <utility>

using namespace vireska;

namespace {

std::string Bytes(const QString& path)
{
    return path.toUtf8().toStdString();
}

int NearestSource(int i, int n, int size)
{
    return int((2 * std::int64_t(i) + 1) * size / (2 * std::int64_t(n)));
}

// A smooth picture with colour in every channel, as a photo's large areas.
QImage SmoothPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                QColor(int(128 + 100 * std::sin(x * 0.004)),
                                       int(128 + 100 * std::cos(y * 0.005)),
                                       (x + y) * 255 / (w + h)));
    return image;
}

// Overwrites bytes of a copy of `from` at `at`.
QString Patched(const QTemporaryDir& dir, const QString& from, const QString& name, int at,
                const QByteArray& bytes)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = in.readAll();
    data.replace(at, bytes.size(), bytes);
    QFile out(dir.filePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        return {};
    return out.fileName();
}

// Where a JPEG file's baseline frame header (SOF0) starts.
int FrameHeader(const QString& jpeg)
{
    QFile in(jpeg);
    return in.open(QIODevice::ReadOnly) ? int(in.readAll().indexOf("\xff\xc0")) : -1;
}

// SmoothPicture as a progressive JPEG made by cjpeg with `options`; a
// "@dc-apart" scan script gives each component's DC a scan of its own.
QString Progressive(const QTemporaryDir& dir, int w, int h, QStringList options)
{
    const QString ppm = dir.filePath(QStringLiteral("smooth.ppm"));
    if (!SmoothPicture(w, h).save(ppm))
        return {};
    const int script = int(options.indexOf(QStringLiteral("@dc-apart")));
    if (script >= 0) {
        QFile scans(dir.filePath(QStringLiteral("scans.txt")));
        if (!scans.open(QIODevice::WriteOnly))
            return {};
        scans.write("0: 0 0 0 0;\n1: 0 0 0 0;\n2: 0 0 0 0;\n"
                    "0: 1 63 0 0;\n1: 1 63 0 0;\n2: 1 63 0 0;\n");
        options[script] = scans.fileName();
    }
    const QString jpeg = dir.filePath(QStringLiteral("progressive.jpg"));
    const QStringList arguments = QStringList{QStringLiteral("-progressive")} + options +
                                  QStringList{QStringLiteral("-outfile"), jpeg, ppm};
    return QProcess::execute(QStringLiteral("cjpeg"), arguments) == 0 ? jpeg : QString();
}

} // namespace

class TestPicturePreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bmpPreviewIsTheNearestStoredPixel_data();
    void bmpPreviewIsTheNearestStoredPixel();
    void bigBmpPreviewFitsTheSide();
    void jpegPreviewIsCloseToTheScaledPicture_data();
    void jpegPreviewIsCloseToTheScaledPicture();
    void unreadableFilesHaveNoPreview_data();
    void unreadableFilesHaveNoPreview();
    void stoppedPreviewEndsAtOnce();
    void progressivePreviewIsItsFirstScan_data();
    void progressivePreviewIsItsFirstScan();
    void truncatedProgressiveFiles_data();
    void truncatedProgressiveFiles();
    void largeBlocksAreGivenBack_data();
    void largeBlocksAreGivenBack();
    void longFilesAreReadOnlyAsFarAsThePictureNeeds_data();
    void longFilesAreReadOnlyAsFarAsThePictureNeeds();
    void dcPreviewShowsWhatLibjpegShows_data();
    void dcPreviewShowsWhatLibjpegShows();
    void dcPreviewTakesOnlyScanOrdersItShowsExactly_data();
    void dcPreviewTakesOnlyScanOrdersItShowsExactly();
    void everyScanIsReadWhateverSegmentsLieBetween_data();
    void everyScanIsReadWhateverSegmentsLieBetween();
};

void TestPicturePreview::bmpPreviewIsTheNearestStoredPixel_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("side");
    for (const char* name :
         {"pal1.bmp", "pal4.bmp", "pal4rle.bmp", "pal8.bmp", "pal8rle.bmp", "pal8topdown.bmp",
          "pal8os2.bmp", "rgb16.bmp", "rgb16-565.bmp", "rgb24.bmp", "rgb32.bmp", "rgb32bf.bmp"}) {
        QTest::addRow("%s at 50", name)
            << QStringLiteral("bmpsuite/g/%1").arg(QLatin1String(name)) << 50;
        QTest::addRow("%s at 200 (its own size)", name)
            << QStringLiteral("bmpsuite/g/%1").arg(QLatin1String(name)) << 200;
    }
}

void TestPicturePreview::bmpPreviewIsTheNearestStoredPixel()
{
    QFETCH(QString, file);
    QFETCH(int, side);
    const std::string name = Bytes(TestData(file));
    Bitmap full, preview;
    ReadBmpFile(name, full);
    QVERIFY(ReadBmpPreview(name, side, preview));
    QVERIFY(preview.Width() <= std::max(side, 1) && preview.Height() <= side);
    if (full.Width() <= side && full.Height() <= side) {
        QCOMPARE(preview.Width(), full.Width());
        QCOMPARE(preview.Height(), full.Height());
    } else {
        QCOMPARE(std::max(preview.Width(), preview.Height()), side);
        const double aspect = double(full.Width()) / full.Height();
        QVERIFY(std::abs(double(preview.Width()) / preview.Height() - aspect) < 0.1 * aspect);
    }
    // Exact: the nearest stored pixel, no blending.
    for (int j = 0; j < preview.Height(); ++j)
        for (int i = 0; i < preview.Width(); ++i)
            QCOMPARE(preview.Pixel(i, j),
                     full.Pixel(NearestSource(i, preview.Width(), full.Width()),
                                NearestSource(j, preview.Height(), full.Height())));
}

void TestPicturePreview::bigBmpPreviewFitsTheSide()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bmp"));
    const QImage image = SmoothPicture(1500, 700);
    QVERIFY(image.save(path, "BMP"));
    Bitmap full, preview;
    ReadBmpFile(Bytes(path), full);
    QVERIFY(ReadBmpPreview(Bytes(path), 200, preview));
    QCOMPARE(preview.Width(), 200);
    QCOMPARE(preview.Height(), 93); // 700 * 200 / 1500, rounded
    for (int j = 0; j < preview.Height(); ++j)
        for (int i = 0; i < preview.Width(); ++i)
            QCOMPARE(preview.Pixel(i, j),
                     full.Pixel(NearestSource(i, 200, 1500), NearestSource(j, 93, 700)));
}

void TestPicturePreview::jpegPreviewIsCloseToTheScaledPicture_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("previewSize");
    QTest::newRow("1/8 of 1600 x 1200") << 1600 << 1200 << 200 << QSize(200, 150);
    QTest::newRow("3/8 of 600 x 900") << 600 << 900 << 300 << QSize(225, 338);
    QTest::newRow("8/8 of 180 x 120") << 180 << 120 << 200 << QSize(180, 120);
}

void TestPicturePreview::jpegPreviewIsCloseToTheScaledPicture()
{
    // Tolerance: every channel of every preview pixel within 8 of the full
    // decode smoothly scaled to the preview's size. The preview decodes with
    // the integer IDCT at a DCT scale, the picture with the float IDCT and
    // block smoothing; on smooth areas they differ by a few levels.
    constexpr int kTolerance = 8;
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, side);
    QFETCH(QSize, previewSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("smooth.jpg"));
    QVERIFY(SmoothPicture(width, height).save(path, "JPEG", 92));
    Bitmap full, preview;
    ReadPictureFile(Bytes(path), full);
    QVERIFY(ReadJpegPreview(Bytes(path), side, preview));
    QCOMPARE(QSize(preview.Width(), preview.Height()), previewSize);
    const QImage scaled =
        ImageOf(full).scaled(previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int j = 0; j < preview.Height(); ++j)
        for (int i = 0; i < preview.Width(); ++i) {
            const Color p = preview.Pixel(i, j);
            const QColor q = scaled.pixelColor(i, j);
            worst = std::max({worst, std::abs(p.r - q.red()), std::abs(p.g - q.green()),
                              std::abs(p.b - q.blue())});
        }
    QVERIFY2(worst <= kTolerance, qPrintable(QStringLiteral("off by %1").arg(worst)));
}

void TestPicturePreview::unreadableFilesHaveNoPreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("damaged .jpg") << "@damaged.jpg";
    QTest::newRow("damaged .bmp") << "@damaged.bmp";
    QTest::newRow("missing .jpg") << "/nonexistent/x.jpg";
    QTest::newRow("missing .bmp") << "/nonexistent/x.bmp";
    QTest::newRow("a folder named x.jpg") << "@x.jpg";
    QTest::newRow("a FIFO named x.bmp") << "@fifo.bmp";
    QTest::newRow("65535 x 65535 .jpg") << "@huge.jpg";
    QTest::newRow("65535 x 65535 .bmp") << "@huge.bmp";
}

void TestPicturePreview::unreadableFilesHaveNoPreview()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QString path = file;
    if (file == QLatin1String("@damaged.jpg"))
        path = Patched(dir, TestData(QStringLiteral("jpeg/testorig.jpg")), file.mid(1), 2,
                       QByteArray(40, '\x55'));
    else if (file == QLatin1String("@damaged.bmp"))
        path = Patched(dir, TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")), file.mid(1), 0, "XY");
    else if (file == QLatin1String("@x.jpg"))
        path = dir.filePath(file.mid(1));
    else if (file == QLatin1String("@fifo.bmp"))
        path = NotARegularFile(dir, file.mid(1));
    else if (file == QLatin1String("@huge.jpg")) // the frame header's height and width
        path = Patched(dir, TestData(QStringLiteral("jpeg/testorig.jpg")), file.mid(1),
                       FrameHeader(TestData(QStringLiteral("jpeg/testorig.jpg"))) + 5,
                       QByteArray("\xff\xff\xff\xff", 4));
    else if (file == QLatin1String("@huge.bmp"))
        path = Patched(dir, TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")), file.mid(1), 18,
                       QByteArray("\xff\xff\0\0\xff\xff\0\0", 8));
    QVERIFY(!path.isEmpty());
    if (file == QLatin1String("@x.jpg"))
        QVERIFY(QDir(dir.path()).mkdir(file.mid(1)));
    Bitmap preview;
    const std::string name = Bytes(path);
    QVERIFY_THROWS_EXCEPTION(PictureError, KindOf(name) == PictureKind::Jpeg
                                               ? ReadJpegPreview(name, 200, preview)
                                               : ReadBmpPreview(name, 200, preview));
}

void TestPicturePreview::stoppedPreviewEndsAtOnce()
{
    const std::atomic<bool> stop{true};
    Bitmap preview;
    QVERIFY(!ReadJpegPreview(Bytes(TestData(QStringLiteral("jpeg/testorig.jpg"))), 200, preview,
                             &stop));
    QVERIFY(!ReadBmpPreview(Bytes(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))), 200, preview,
                            &stop));
}

void TestPicturePreview::progressivePreviewIsItsFirstScan_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<double>("meanTolerance");
    // Tolerances, largest and mean over every channel of every preview pixel:
    // the first scan is each block's DC, one bit short in cjpeg's usual
    // script (successive approximation), which the full decode averaged
    // over the block differs from by that bit and by rounding (measured 4
    // and 1.06); chroma at 4:2:0 covers 16 x 16 pixels and is upsampled
    // smoothly in the full decode (7 and 1.50); a DC of full precision
    // differs by rounding alone (2 and 0.10).
    QTest::newRow("4:4:4, every DC in the first scan")
        << QStringList{QStringLiteral("-sample"), QStringLiteral("1x1")} << 5 << 1.5;
    QTest::newRow("4:2:0, every DC in the first scan") << QStringList{} << 9 << 2.0;
    QTest::newRow("one component's DC a scan")
        << QStringList{QStringLiteral("-sample"), QStringLiteral("1x1"), QStringLiteral("-scans"),
                       QStringLiteral("@dc-apart")}
        << 2 << 0.25;
}

void TestPicturePreview::progressivePreviewIsItsFirstScan()
{
    QFETCH(QStringList, options);
    QFETCH(int, tolerance);
    QFETCH(double, meanTolerance);
    QTemporaryDir dir;
    const QString path = Progressive(dir, 1600, 1200, options);
    QVERIFY(!path.isEmpty());
    Bitmap full, preview;
    ReadPictureFile(Bytes(path), full);
    QVERIFY(ReadJpegPreview(Bytes(path), 200, preview));
    QCOMPARE(QSize(preview.Width(), preview.Height()), QSize(200, 150));
    int worst = 0;
    double sum = 0;
    for (int j = 0; j < preview.Height(); ++j)
        for (int i = 0; i < preview.Width(); ++i) {
            int r = 0, g = 0, b = 0;
            for (int y = 8 * j; y < 8 * j + 8; ++y)
                for (int x = 8 * i; x < 8 * i + 8; ++x) {
                    const Color c = full.Pixel(x, y);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            const Color p = preview.Pixel(i, j);
            for (const int d : {std::abs(p.r - (r + 32) / 64), std::abs(p.g - (g + 32) / 64),
                                std::abs(p.b - (b + 32) / 64)}) {
                worst = std::max(worst, d);
                sum += d;
            }
        }
    const double mean = sum / (3.0 * preview.Width() * preview.Height());
    qInfo("largest difference %d, mean %.3f", worst, mean);
    QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("off by %1").arg(worst)));
    QVERIFY2(mean <= meanTolerance, qPrintable(QStringLiteral("off by %1 on average").arg(mean)));
}

void TestPicturePreview::truncatedProgressiveFiles_data()
{
    // Where the file is cut: in the middle of the entropy-coded data of a
    // scan, or right after it; whether the first scan is then whole.
    // An RGB file's first scans are read by libjpeg, a YCbCr one's by the
    // program's own first-scan decoder.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("scan");
    QTest::addColumn<bool>("atItsEnd");
    QTest::addColumn<bool>("previews");
    for (const bool rgb : {false, true}) {
        const QStringList options = rgb ? QStringList{QStringLiteral("-rgb")} : QStringList{};
        const char* kind = rgb ? "RGB" : "YCbCr";
        QTest::addRow("%s, cut inside its first scan", kind) << options << 1 << false << false;
        QTest::addRow("%s, cut at the end of its first scan", kind) << options << 1 << true << true;
        QTest::addRow("%s, cut inside its second scan", kind) << options << 2 << false << true;
    }
}

void TestPicturePreview::truncatedProgressiveFiles()
{
    QFETCH(QStringList, options);
    QFETCH(int, scan);
    QFETCH(bool, atItsEnd);
    QFETCH(bool, previews);
    QTemporaryDir dir;
    const QString wholeFile = Progressive(dir, 1600, 1200, options);
    QFile in(wholeFile);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    const auto [begin, end] = ScanData(data, scan);
    QVERIFY(begin > 0 && end > begin);
    const qsizetype cut = atItsEnd ? end : (begin + end) / 2;
    QFile out(dir.filePath(QStringLiteral("cut.jpg")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(data.left(cut));
    out.close();
    const std::string name = Bytes(out.fileName());
    Bitmap preview;
    if (previews) {
        QVERIFY(ReadJpegPreview(name, 200, preview));
        // Only the first scan is read: the whole file previews the same.
        Bitmap whole;
        QVERIFY(ReadJpegPreview(Bytes(wholeFile), 200, whole));
        QVERIFY(SamePixels(preview, whole));
    } else
        QVERIFY_THROWS_EXCEPTION(PictureError, ReadJpegPreview(name, 200, preview));
    // Opening it is opening a truncated file: the picture as decoded.
    Bitmap picture;
    ReadPictureFile(name, picture);
    QCOMPARE(QSize(picture.Width(), picture.Height()), QSize(1600, 1200));
}

void TestPicturePreview::largeBlocksAreGivenBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a load") << "load";
    QTest::newRow("a load that fails at the second scan") << "damaged";
    QTest::newRow("a preview stopped at once, which needs none") << "stopped";
    QTest::newRow("a preview, which needs none") << "preview";
}

void TestPicturePreview::largeBlocksAreGivenBack()
{
    if (kWhyNotOurLibjpegBlocks)
        QSKIP(kWhyNotOurLibjpegBlocks);
    QFETCH(QString, how);
    QTemporaryDir dir;
    // Coefficients of 2048 x 1536 x 2 bytes a component: huge-page blocks.
    QString path = Progressive(dir, 2048, 1536, {QStringLiteral("-sample"), QStringLiteral("1x1")});
    QVERIFY(!path.isEmpty());
    if (how == QLatin1String("damaged")) {
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray data = in.readAll();
        const qsizetype second = ScanHeader(data, 2);
        QVERIFY(second > 0);
        // Its first component selector names no component.
        path = Patched(dir, path, QStringLiteral("damaged.jpg"), int(second) + 5, "\x77");
    }
    const JpegLargeBlocks before = JpegLargeBlocksUsed();
    QCOMPARE(before.hugeInUse, std::size_t(0));
    const std::atomic<bool> stop{how == QLatin1String("stopped")};
    Bitmap picture;
    if (how == QLatin1String("load"))
        ReadPictureFile(Bytes(path), picture);
    else if (how == QLatin1String("damaged"))
        QVERIFY_THROWS_EXCEPTION(PictureError, ReadPictureFile(Bytes(path), picture));
    else
        QCOMPARE(ReadJpegPreview(Bytes(path), 200, picture, &stop),
                 how == QLatin1String("preview"));
    const JpegLargeBlocks after = JpegLargeBlocksUsed();
    if (how == QLatin1String("load") || how == QLatin1String("damaged")) {
        // The library's calls reached our blocks, and every one came back.
        QVERIFY(after.hugeAllocated >= before.hugeAllocated + 3);
    } else {
        // A preview from the first scan keeps a byte a block: no
        // coefficients of the whole picture.
        QCOMPARE(after.hugeAllocated, before.hugeAllocated);
    }
    QCOMPARE(after.hugeInUse, std::size_t(0));
}

void TestPicturePreview::longFilesAreReadOnlyAsFarAsThePictureNeeds_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("endDropped"); // a JPEG without its end marker
    for (const char* fixture : {"bmpsuite/g/pal8rle.bmp", "bmpsuite/g/pal4rle.bmp",
                                "bmpsuite/g/rgb24.bmp", "jpeg/testorig.jpg"}) {
        QTest::addRow("%s, loaded", fixture) << QString::fromLatin1(fixture) << false << false;
        QTest::addRow("%s, previewed", fixture) << QString::fromLatin1(fixture) << true << false;
    }
    // Whatever follows the last block is looked through for the end marker
    // only so far: sequential, in bands (restart markers), progressive, and
    // a preview from the first scans (@: made here, 2400 pixels wide).
    for (const char* fixture : {"jpeg/testorig.jpg", "jpeg/restart.jpg", "jpeg/progressive.jpg",
                                "@wide-progressive.jpg"}) {
        QTest::addRow("%s without its end, loaded", fixture)
            << QString::fromLatin1(fixture) << false << true;
        QTest::addRow("%s without its end, previewed", fixture)
            << QString::fromLatin1(fixture) << true << true;
    }
}

void TestPicturePreview::longFilesAreReadOnlyAsFarAsThePictureNeeds()
{
    QFETCH(QString, fixture);
    QFETCH(bool, preview);
    QFETCH(bool, endDropped);
    QTemporaryDir dir;
    QString original = TestData(fixture);
    if (fixture.startsWith(QLatin1Char('@'))) {
        original = dir.filePath(fixture.mid(1));
        QImageWriter writer(original, "JPEG");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(SmoothPicture(2400, 300)));
    }
    // The picture followed by 4 GiB of nothing, a sparse file of a few KiB.
    const QString path =
        dir.filePath(QStringLiteral("long.") + fixture.section(QLatin1Char('.'), -1));
    QFile in(original);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    if (endDropped) {
        QVERIFY(bytes.endsWith("\xff\xd9"));
        bytes.chop(2);
    }
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    QVERIFY(QFile::resize(path, qint64(4) << 30));
    Bitmap expected, picture;
    if (preview)
        QVERIFY(ReadPicturePreview(Bytes(original), 200, expected, nullptr));
    else
        ReadPictureFile(Bytes(original), expected);
    if (!ResetPeakMemory())
        QSKIP("This kernel cannot reset the peak memory (clear_refs)");
    const qint64 base = MemoryInUseKib();
    QElapsedTimer took;
    took.start();
    if (preview)
        QVERIFY(ReadPicturePreview(Bytes(path), 200, picture, nullptr));
    else
        ReadPictureFile(Bytes(path), picture);
    const qint64 ms = took.elapsed();
    const qint64 rise = PeakMemoryRiseKib(base);
    qInfo("%lld ms, peak memory %lld KiB above the start", ms, rise);
    QVERIFY(SamePixels(picture, expected));
    // Far from the seconds and gigabytes a read of the whole file takes.
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    QVERIFY2(rise < 32 * 1024, qPrintable(QString::number(rise)));
}

namespace {

using C = CraftedJpeg::Component;

// 64 x 48 pixels, 4:2:0, with quantisation tables and a DC table (codes 0,
// 10 and 110 for differences of 0, 2 and 4 bits) but no scan yet.
CraftedJpeg Frame420(std::initializer_list<C> components = {
                         {1, 0x22, 0}, {2, 0x11, 1}, {3, 0x11, 1}})
{
    CraftedJpeg jpeg;
    jpeg.Quant(0, 4).Quant(1, 6).Frame(64, 48, components);
    jpeg.Huffman(0, 0, {1, 1, 1}, {0, 2, 4});
    return jpeg;
}

// Every component's DC at once (12 MCUs of 6 blocks), or the one
// component's (48 blocks).
QByteArray WithDcScan(CraftedJpeg jpeg, int al = 0, const char* ids = "\1\2\3")
{
    if (ids[1] == '\0')
        return jpeg.Scan({{ids[0], 0x00}}, 0, 0, 0, al, DcData(48)).End();
    return jpeg.Scan({{ids[0], 0x00}, {ids[1], 0x00}, {ids[2], 0x00}}, 0, 0, 0, al, DcData(72))
        .End();
}

// An AC scan of the first component before any DC: an end-of-band code
// ("0") a block, for its 48 blocks.
CraftedJpeg& AcFirst(CraftedJpeg& jpeg, int ss, int se, int tables = 0x00)
{
    return jpeg.Huffman(1, 0, {1}, {0x00}).Scan({{1, tables}}, ss, se, 0, 0, QByteArray(6, '\0'));
}

} // namespace

void TestPicturePreview::dcPreviewShowsWhatLibjpegShows_data()
{
    QTest::addColumn<QByteArray>("file");
    // Why the DC preview leaves the file to libjpeg; empty where it takes it.
    QTest::addColumn<Fallback>("leftBecause");
    QTest::newRow("YCbCr, JFIF") << WithDcScan(Frame420().Jfif()) << Fallback::None;
    QTest::newRow("grayscale") << WithDcScan(Frame420({{1, 0x11, 0}}), 0, "\1") << Fallback::None;
    // The colours are chosen when the first scan starts.
    QTest::newRow("Adobe transform 0 after the frame: RGB")
        << WithDcScan(Frame420().Adobe(0)) << Fallback::None;
    QTest::newRow("ids R, G, B and a JFIF marker of 13 bytes: RGB")
        << WithDcScan(Frame420({{'R', 0x22, 0}, {'G', 0x11, 1}, {'B', 0x11, 1}}).Jfif(13), 0, "RGB")
        << Fallback::None;
    QTest::newRow("JFIF and Adobe transform 0: YCbCr")
        << WithDcScan(Frame420().Jfif().Adobe(0)) << Fallback::None;
    // 12 MCUs in segments of 4, the second empty: its first MCU reads zero
    // bits, which this table's all-zero code makes 5-bit differences of.
    {
        CraftedJpeg jpeg;
        jpeg.Quant(0, 4).Quant(1, 6).Frame(64, 48, {{1, 0x22, 0}, {2, 0x11, 1}, {3, 0x11, 1}});
        jpeg.Huffman(0, 0, {1}, {5}).RestartInterval(4);
        const QByteArray segment(18, '\0'); // 4 MCUs of 6 blocks, 6 bits each
        jpeg.Scan({{1, 0x00}, {2, 0x00}, {3, 0x00}}, 0, 0, 0, 0, segment);
        jpeg.Raw(QByteArray("\xff\xd0\xff\xd1", 4) + segment);
        QTest::newRow("an empty segment after a restart") << jpeg.End() << Fallback::None;
    }
    {
        CraftedJpeg jpeg = Frame420();
        AcFirst(jpeg, 1, 5).Quant(0, 40); // redefined after the first scan of component 1
        QTest::newRow("quantisation latched by an AC scan before the DC")
            << WithDcScan(jpeg) << Fallback::None;
    }
    {
        CraftedJpeg jpeg = Frame420();
        jpeg.Scan({{1, 0x00}, {2, 0x00}, {3, 0x00}}, 0, 0, 1, 0, QByteArray(8, '\x55'));
        QTest::newRow("a DC refinement before the DC")
            << WithDcScan(jpeg, 1) << Fallback::DcRefinementBeforeTheDc;
    }
    // Refused by libjpeg.
    for (const auto& [name, ss, se, tables, why] :
         {std::tuple{"an AC scan to coefficient 70 before the DC", 1, 70, 0x00,
                     Fallback::ProgressionRefused},
          std::tuple{"an AC scan from 5 to 2 before the DC", 5, 2, 0x00,
                     Fallback::ProgressionRefused},
          std::tuple{"an AC scan with an undefined table before the DC", 1, 5, 0x03,
                     Fallback::BadAcTable}}) {
        CraftedJpeg jpeg = Frame420();
        AcFirst(jpeg, ss, se, tables);
        QTest::newRow(name) << WithDcScan(jpeg) << why;
    }
    QTest::newRow("4 x 4 luma in an interleaved scan")
        << WithDcScan(Frame420({{1, 0x44, 0}, {2, 0x11, 1}, {3, 0x11, 1}}))
        << Fallback::FourByFourIdct;
    QTest::newRow("a component twice in a scan")
        << Frame420().Scan({{1, 0x00}, {1, 0x00}, {3, 0x00}}, 0, 0, 0, 0, DcData(72)).End()
        << Fallback::ScanComponentOutOfOrder;
    // Chroma beyond a sample's range, which libjpeg-turbo's 2 x 2 inverse
    // DCT clamps (its SIMD code) where its 1 x 1 wraps.
    QTest::newRow("4:2:0 chroma beyond the sample range")
        << WithDcScan(Frame420(), 9) << Fallback::None;
}

namespace {

// The DC preview of `file` takes it, or leaves it to libjpeg for the reason
// given; either way the program's preview is libjpeg's, or both refuse.
// Whether libjpeg made one.
bool VerifyDcPreviewIsLibjpegs(const QByteArray& file, Fallback leftBecause, Bitmap& program)
{
    const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
    const std::size_t size = std::size_t(file.size());
    const auto refusal = [](auto decode) {
        try {
            decode();
        } catch (const PictureError& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    Bitmap fast, reference;
    FastPathOutcome outcome;
    const QString fastError =
        refusal([&] { outcome = ReadDcPreview(data, size, 1, fast, nullptr); });
    [&] {
        QVERIFY2(fastError.isEmpty(), qPrintable(fastError));
        QCOMPARE(outcome.reason, leftBecause);
        QCOMPARE(outcome.result, leftBecause == Fallback::None ? FastPathResult::Done
                                                               : FastPathResult::LeftToLibjpeg);
    }();
    const QString programError = refusal([&] { ReadJpegPreview(data, size, 1, program); });
    const QString referenceError =
        refusal([&] { ReadJpegPreviewByLibjpeg(data, size, 1, reference); });
    [&] {
        QCOMPARE(programError.isEmpty(), referenceError.isEmpty());
        if (referenceError.isEmpty())
            QVERIFY(SamePixels(program, reference));
    }();
    return referenceError.isEmpty() && !QTest::currentTestFailed();
}

QByteArray FileBytes(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace

void TestPicturePreview::dcPreviewShowsWhatLibjpegShows()
{
    QFETCH(QByteArray, file);
    QFETCH(Fallback, leftBecause);
    Bitmap program;
    if (VerifyDcPreviewIsLibjpegs(file, leftBecause, program))
        QCOMPARE(QSize(program.Width(), program.Height()), QSize(8, 6));
}

void TestPicturePreview::dcPreviewTakesOnlyScanOrdersItShowsExactly_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Fallback>("leftBecause");
    // Scans before the last component's first DC that libjpeg's preview
    // shows: at 4:2:0 the chroma's 2 x 2 inverse DCT takes AC coefficients,
    // at 4:4:4 every component's 1 x 1 takes the DC alone.
    QTest::newRow("4:2:0, a chroma AC scan before the last DC")
        << "scans-chroma-ac-early.jpg" << Fallback::AcThePreviewShows;
    QTest::newRow("4:4:4, a chroma AC scan before the last DC")
        << "scans444-chroma-ac-early.jpg" << Fallback::None;
    QTest::newRow("4:2:0, a DC refined before the last DC")
        << "scans-dc-refined-early.jpg" << Fallback::DcRefinementBeforeEveryDc;
    QTest::newRow("4:4:4, a DC refined before the last DC")
        << "scans444-dc-refined-early.jpg" << Fallback::DcRefinementBeforeEveryDc;
}

void TestPicturePreview::dcPreviewTakesOnlyScanOrdersItShowsExactly()
{
    QFETCH(QString, fixture);
    QFETCH(Fallback, leftBecause);
    const QByteArray file = FileBytes(TestData(QStringLiteral("jpeg/") + fixture));
    QVERIFY(!file.isEmpty());
    Bitmap program;
    QVERIFY(VerifyDcPreviewIsLibjpegs(file, leftBecause, program));
}

void TestPicturePreview::everyScanIsReadWhateverSegmentsLieBetween_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("segments"); // of 64 KiB, before the second scan
    for (const char* fixture : {"progressive.jpg", "scans-one-per-component.jpg"}) {
        QTest::addRow("%s, 1.5 MiB between scans", fixture) << QString::fromLatin1(fixture) << 24;
        QTest::addRow("%s, 8 MiB between scans", fixture) << QString::fromLatin1(fixture) << 128;
    }
}

void TestPicturePreview::everyScanIsReadWhateverSegmentsLieBetween()
{
    QFETCH(QString, fixture);
    QFETCH(int, segments);
    const QString original = TestData(QStringLiteral("jpeg/") + fixture);
    QByteArray bytes = FileBytes(original);
    const qsizetype second = bytes.indexOf("\xff\xda", bytes.indexOf("\xff\xda") + 2);
    QVERIFY(second > 0);
    // Comments of the largest length a segment can declare.
    const QByteArray comment = QByteArray("\xff\xfe\xff\xff", 4) + QByteArray(65533, 'c');
    bytes.insert(second, comment.repeated(segments));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("between.jpg"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    Bitmap picture;
    ReadPictureFile(Bytes(path), picture);
    VerifySameAs(picture, Djpeg(path));
    if (QTest::currentTestFailed())
        return;
    VerifySameAs(picture, Djpeg(original));
    // Previews at a scale libjpeg decodes every scan for, and at 1/8.
    for (const int side : {200, 1}) {
        Bitmap expected, preview;
        QVERIFY(ReadJpegPreview(Bytes(original), side, expected));
        QVERIFY(ReadJpegPreview(Bytes(path), side, preview));
        QVERIFY2(SamePixels(preview, expected), qPrintable(QString::number(side)));
    }
}

QTEST_MAIN(TestPicturePreview)
#include "tst_picture_preview.moc"
