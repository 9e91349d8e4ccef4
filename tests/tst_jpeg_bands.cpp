// JPEG files with restart markers, decoded in bands side by side: the same
// pixels and the same errors as the decode from start to end, whatever the
// sampling, the interval, the picture's size or the damage.
#include "Bitmap.h"
#include "Djpeg.h"
#include "FailingThreadStart.h"
#include "FastPath.h"
#include "JpegReader.h"
#include "JpegScans.h"
#include "SamePixels.h"
#include "TestData.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <exception>

using namespace vireska;

namespace {

QByteArray Run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// testorig.jpg (227 x 149: partial MCUs at the right and the bottom) encoded
// again by cjpeg with these settings, after jpegtran's crop where one is given.
QByteArray Encode(const QStringList& cjpeg, const QString& crop = {})
{
    QByteArray source;
    QFile original(TestData(QStringLiteral("jpeg/testorig.jpg")));
    if (original.open(QIODevice::ReadOnly))
        source = original.readAll();
    if (!crop.isEmpty())
        source = Run(QStringLiteral("jpegtran"), {QStringLiteral("-crop"), crop}, source);
    const QByteArray pixels = Run(QStringLiteral("djpeg"), {QStringLiteral("-ppm")}, source);
    return Run(QStringLiteral("cjpeg"),
               cjpeg + QStringList{QStringLiteral("-quality"), QStringLiteral("90")}, pixels);
}

// What a load gives: its pixels, or its error text.
struct Loaded {
    QString error;
    std::unique_ptr<Bitmap> picture = std::make_unique<Bitmap>();
};

// With `final`, every row told of as done must be final already: told once,
// in order, and the same as that picture's.
Loaded Load(const QString& file, int bands, const Bitmap* final = nullptr)
{
    Loaded loaded;
    int told = 0;
    const RowsDone rowsDone = [&](int rows) {
        if (rows <= told)
            loaded.error = QStringLiteral("rows told again");
        for (; told < rows; ++told)
            if (final && std::memcmp(loaded.picture->ScanLine(told), final->ScanLine(told),
                                     std::size_t(final->Width()) * 3) != 0)
                loaded.error = QStringLiteral("row %1 changed after it was done").arg(told);
    };
    try {
        ReadJpegFile(file.toUtf8().toStdString(), *loaded.picture, rowsDone, JpegDecoding{bands});
        if (final && loaded.error.isEmpty() && told != final->Height())
            loaded.error = QStringLiteral("%1 rows told of").arg(told);
    } catch (const std::exception& e) {
        loaded.error = QString::fromUtf8(e.what());
    }
    return loaded;
}

QString Save(const QTemporaryDir& dir, const QByteArray& jpeg)
{
    QFile file(dir.filePath(QStringLiteral("picture.jpg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return {};
    return file.fileName();
}

// Where the n-th restart marker of the file's first scan lies (its 0xff).
qsizetype RestartMarker(const QByteArray& jpeg, int n)
{
    const auto [begin, end] = ScanData(jpeg, 1);
    for (qsizetype at = begin; at < end; ++at)
        if (uchar(jpeg[at]) == 0xff && uchar(jpeg[at + 1]) >= 0xd0 && uchar(jpeg[at + 1]) <= 0xd7 &&
            n-- == 0)
            return at;
    return -1;
}

// Loads the file serially and in 2, 3 and 8 bands: the same error text and
// the same pixels each time. Returns how many of the loads took bands.
int CompareWithSerial(const QString& file)
{
    const Loaded serial = Load(file, 1);
    int inBands = 0;
    for (const int bands : {2, 3, 8}) {
        const std::uint64_t before = JpegBandDecodes();
        const Loaded banded =
            Load(file, bands, serial.error.isEmpty() ? serial.picture.get() : nullptr);
        inBands += int(JpegBandDecodes() - before);
        if (banded.error != serial.error) {
            QTest::qFail(qPrintable(QStringLiteral("%1 bands: \"%2\", serially: \"%3\"")
                                        .arg(bands)
                                        .arg(banded.error, serial.error)),
                         __FILE__, __LINE__);
            return -1;
        }
        if (serial.error.isEmpty() && !SamePixels(*banded.picture, *serial.picture)) {
            QTest::qFail(qPrintable(QStringLiteral("%1 bands: other pixels").arg(bands)), __FILE__,
                         __LINE__);
            return -1;
        }
    }
    return inBands;
}

} // namespace

class TestJpegBands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bandsGiveTheSerialPicture_data();
    void bandsGiveTheSerialPicture();
    void damagedFilesDecodeAsSerially_data();
    void damagedFilesDecodeAsSerially();
    void withoutHelperThreadsTheBandsRunHere();
    void ycckInBandsIsConvertedAsSerially();
    void previewsInBandsAreDjpegs_data();
    void previewsInBandsAreDjpegs();
};

void TestJpegBands::bandsGiveTheSerialPicture_data()
{
    QTest::addColumn<QStringList>("cjpeg");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<bool>("inBands");
    const auto args = [](const char* sampling, const char* restart) {
        return QStringList{QString::fromLatin1(sampling).split(QLatin1Char(' '))} +
               QStringList{QStringLiteral("-restart"), QString::fromLatin1(restart)};
    };
    // 4:2:0 MCUs are 16 x 16: 15 a row, 10 rows.
    QTest::newRow("4:2:0, every MCU row") << args("-sample 2x2", "1") << QString() << true;
    QTest::newRow("4:2:0, every 2 rows") << args("-sample 2x2", "2") << QString() << true;
    QTest::newRow("4:2:0, every 3 rows") << args("-sample 2x2", "3") << QString() << true;
    QTest::newRow("4:2:0, every 5 MCUs, three a row")
        << args("-sample 2x2", "5B") << QString() << true;
    QTest::newRow("4:2:0, every 7 MCUs, at a row start once")
        << args("-sample 2x2", "7B") << QString() << true;
    QTest::newRow("4:2:0, every 11 MCUs, never at a row start")
        << args("-sample 2x2", "11B") << QString() << false;
    QTest::newRow("interval longer than the picture")
        << args("-sample 2x2", "20") << QString() << false;
    QTest::newRow("4:4:4, every MCU row") << args("-sample 1x1", "1") << QString() << true;
    QTest::newRow("4:2:2, every MCU row") << args("-sample 2x1", "1") << QString() << true;
    QTest::newRow("1x2, every MCU row") << args("-sample 1x2", "1") << QString() << true;
    QTest::newRow("grayscale, every MCU row") << args("-grayscale", "1") << QString() << true;
    QTest::newRow("grayscale, every 3 MCUs") << args("-grayscale", "3B") << QString() << true;
    QTest::newRow("one MCU row") << args("-sample 2x2", "1") << QStringLiteral("227x16+0+0")
                                 << false;
    QTest::newRow("three MCU rows, the last partial")
        << args("-sample 2x2", "1") << QStringLiteral("227x37+0+0") << true;
    QTest::newRow("no restart markers") << QStringList{} << QString() << false;
    QTest::newRow("progressive, every MCU row")
        << args("-progressive -sample 2x2", "1") << QString() << false;
}

void TestJpegBands::bandsGiveTheSerialPicture()
{
    QFETCH(QStringList, cjpeg);
    QFETCH(QString, crop);
    QFETCH(bool, inBands);
    QTemporaryDir dir;
    const QByteArray jpeg = Encode(cjpeg, crop);
    QVERIFY2(!jpeg.isEmpty(), "cjpeg made no file");
    const QString file = Save(dir, jpeg);
    const int taken = CompareWithSerial(file);
    QCOMPARE(taken, inBands ? 3 : 0);

    // And the serial picture is djpeg's.
    const Loaded loaded = Load(file, 0);
    QVERIFY(loaded.error.isEmpty());
    VerifySameAs(*loaded.picture, Djpeg(file));
}

void TestJpegBands::damagedFilesDecodeAsSerially_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("inBands");    // out of 3 loads; -1: as the decoder finds the data
    QTest::addColumn<QString>("reason"); // why the bands gave way, each time
    const QString markers =
        QStringLiteral("restart markers missing, out of order, or not ending the picture");
    const QString inBand = QStringLiteral("a warning, an error or short data in a band");
    QTest::newRow("a marker missing") << "remove marker 6" << 0 << markers;
    QTest::newRow("markers out of sequence") << "renumber marker 6" << 0 << markers;
    QTest::newRow("a segment of the second band cut short") << "shorten segment 7" << 0 << inBand;
    QTest::newRow("garbage inside the second band") << "garble segment 7" << -1 << QString();
    QTest::newRow("the file cut inside the last band") << "cut at 95%" << 0 << markers;
    QTest::newRow("the file cut inside the first band") << "cut at 20%" << 0 << markers;
    QTest::newRow("a marker where the data ends") << "marker before the end" << 0 << markers;
    // Bytes the last blocks do not use: libjpeg skips them after the picture.
    QTest::newRow("data after the last blocks") << "append data" << -1 << QString();
}

void TestJpegBands::damagedFilesDecodeAsSerially()
{
    QFETCH(QString, damage);
    QFETCH(int, inBands);
    QFETCH(QString, reason);
    QByteArray jpeg = Encode({QStringLiteral("-sample"), QStringLiteral("2x2"),
                              QStringLiteral("-restart"), QStringLiteral("1")});
    QVERIFY(!jpeg.isEmpty());
    const qsizetype marker6 = RestartMarker(jpeg, 6), marker7 = RestartMarker(jpeg, 7),
                    marker8 = RestartMarker(jpeg, 8);
    const qsizetype end = ScanData(jpeg, 1).second;
    QVERIFY(marker6 > 0 && marker7 > 0 && marker8 > 0 && end > 0);
    if (damage == QLatin1String("remove marker 6")) {
        jpeg.remove(marker6, 2);
    } else if (damage == QLatin1String("renumber marker 6")) {
        jpeg[marker6 + 1] = char(0xd0 + 5);
    } else if (damage == QLatin1String("shorten segment 7")) {
        jpeg.remove(marker7 + 2 + 10, (marker8 - marker7) / 2);
    } else if (damage == QLatin1String("garble segment 7")) {
        for (qsizetype at = marker7 + 12; at < marker7 + 40; ++at)
            jpeg[at] = char(0x5a ^ at);
    } else if (damage == QLatin1String("cut at 95%")) {
        jpeg.truncate(jpeg.size() * 95 / 100);
    } else if (damage == QLatin1String("cut at 20%")) {
        jpeg.truncate(jpeg.size() * 20 / 100);
    } else if (damage == QLatin1String("marker before the end")) {
        jpeg.insert(end, QByteArray("\xff\xd0", 2));
    } else if (damage == QLatin1String("append data")) {
        jpeg.insert(end, QByteArray("\x12\x34\x56", 3));
    }
    QTemporaryDir dir;
    const auto before = LeftToLibjpegCounts();
    const int taken = CompareWithSerial(Save(dir, jpeg));
    QVERIFY(taken >= 0);
    if (inBands >= 0)
        QCOMPARE(taken, inBands);
    if (!reason.isEmpty()) {
        const std::string why = reason.toStdString();
        const auto after = LeftToLibjpegCounts();
        const std::uint64_t was = before.count(why) ? before.at(why) : 0;
        QCOMPARE(after.count(why) ? after.at(why) - was : 0, std::uint64_t(3));
    }
}

void TestJpegBands::withoutHelperThreadsTheBandsRunHere()
{
    QTemporaryDir dir;
    const QString file = Save(dir, Encode({QStringLiteral("-restart"), QStringLiteral("1")}));
    const Loaded serial = Load(file, 1);
    testing::RefusedThreadStarts = 0;
    testing::FailThreadStart = true;
    const std::uint64_t before = JpegBandDecodes();
    const Loaded banded = Load(file, 3);
    testing::FailThreadStart = false;
    QVERIFY(testing::RefusedThreadStarts > 0);
    QCOMPARE(JpegBandDecodes(), before + 1);
    QVERIFY(banded.error.isEmpty());
    QVERIFY(SamePixels(*banded.picture, *serial.picture));
}

void TestJpegBands::ycckInBandsIsConvertedAsSerially()
{
    // ImageMagick writes CMYK as Adobe YCCK; 96 x 80 is 12 x 10 MCUs.
    QTemporaryDir dir;
    const QString cmyk = TestData(QStringLiteral("jpeg/ycck-gradient.jpg"));
    const QString file = dir.filePath(QStringLiteral("restart.jpg"));
    QCOMPARE(QProcess::execute(QStringLiteral("jpegtran"),
                               {QStringLiteral("-restart"), QStringLiteral("1"),
                                QStringLiteral("-outfile"), file, cmyk}),
             0);
    QCOMPARE(CompareWithSerial(file), 3);
    const Loaded loaded = Load(file, 0);
    const Color top = loaded.picture->Pixel(40, 0), bottom = loaded.picture->Pixel(40, 79);
    QVERIFY2(top.r > 200 && top.b < 60 && bottom.b > 200 && bottom.r < 60,
             qPrintable(QStringLiteral("%1 %2 %3 / %4 %5 %6")
                            .arg(top.r)
                            .arg(top.g)
                            .arg(top.b)
                            .arg(bottom.r)
                            .arg(bottom.g)
                            .arg(bottom.b)));
}

void TestJpegBands::previewsInBandsAreDjpegs_data()
{
    QTest::addColumn<QStringList>("cjpeg");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("eighths"); // the DCT scale that gives the side
    const QStringList sampling[] = {{QStringLiteral("-sample"), QStringLiteral("2x2")},
                                    {QStringLiteral("-sample"), QStringLiteral("2x1")},
                                    {QStringLiteral("-sample"), QStringLiteral("1x1")},
                                    {QStringLiteral("-grayscale")}};
    for (const QStringList& s : sampling)
        for (const auto& [side, eighths] : {std::pair{29, 1}, {64, 3}, {120, 5}})
            QTest::addRow("%s, side %d", qPrintable(s.join(QLatin1Char(' '))), side)
                << (s + QStringList{QStringLiteral("-restart"), QStringLiteral("1")}) << side
                << eighths;
}

void TestJpegBands::previewsInBandsAreDjpegs()
{
    QFETCH(QStringList, cjpeg);
    QFETCH(int, side);
    QFETCH(int, eighths);
    QTemporaryDir dir;
    const QString file = Save(dir, Encode(cjpeg));
    const std::uint64_t before = JpegBandDecodes();
    Bitmap preview;
    QVERIFY(ReadJpegPreview(file.toUtf8().toStdString(), side, preview));
    QCOMPARE(JpegBandDecodes(), before + 1);
    // The preview's settings: the integer IDCT, no fancy upsampling.
    VerifySameAs(preview, Djpeg(file, {QStringLiteral("-dct"), QStringLiteral("int"),
                                       QStringLiteral("-nosmooth"), QStringLiteral("-scale"),
                                       QStringLiteral("%1/8").arg(eighths)}));
}

QTEST_GUILESS_MAIN(TestJpegBands)
#include "tst_jpeg_bands.moc"
