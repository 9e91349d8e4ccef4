// Sequential JPEG files decoded in bands side by side, at restart markers or
// by sync to each band's rows: the same pixels and the same errors as
// the decode from start to end, whatever the sampling, the interval, the
// picture's size or the damage.
#include "OneCore.h"
#include "decoders/FastPath.h"
#include "decoders/JpegFrame.h"
#include "decoders/JpegReader.h"
#include "decoders/JpegSyncBands.h"
#include "decoders/JpegSyncShares.h"
#include "picture/Bitmap.h"
#include "tests/Djpeg.h"
#include "tests/FallbackPrinter.h"
#include "tests/JpegScans.h"
#include "tests/SamePixels.h"
#include "tests/TestData.h"
#include "tests/shims/FailingThreadStart.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

// testorig.jpg's pixels (227 x 149: partial MCUs at the right and the
// bottom), after jpegtran's crop where one is given; made once for each crop,
// as every process started is one more chance for Wine's process
// notifications to go wrong.
QByteArray SourcePixels(const QString& crop)
{
    static QHash<QString, QByteArray> made;
    if (made.contains(crop))
        return made[crop];
    QByteArray source;
    QFile original(TestData(QStringLiteral("jpeg/testorig.jpg")));
    if (original.open(QIODevice::ReadOnly))
        source = original.readAll();
    if (!crop.isEmpty())
        source = Run(QStringLiteral("jpegtran"), {QStringLiteral("-crop"), crop}, source);
    const QByteArray pixels = Run(QStringLiteral("djpeg"), {QStringLiteral("-ppm")}, source);
    if (!pixels.isEmpty())
        made.insert(crop, pixels);
    return pixels;
}

// Those pixels encoded again by cjpeg with these settings.
QByteArray Encode(const QStringList& cjpeg, const QString& crop = {})
{
    return Run(QStringLiteral("cjpeg"),
               cjpeg + QStringList{QStringLiteral("-quality"), QStringLiteral("90")},
               SourcePixels(crop));
}

// testorig.jpg enlarged four times (908 x 596: 38 MCU rows at 4:2:0, partial
// at the right and the bottom), as a PPM, made once.
QByteArray LargePixels()
{
    static const QByteArray made = [] {
        const QStringList twice{QStringLiteral("-scale"), QStringLiteral("2/1"),
                                QStringLiteral("-ppm")};
        const QByteArray once =
            Run(QStringLiteral("djpeg"), twice,
                Run(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("100")},
                    Run(QStringLiteral("djpeg"), twice, [] {
                        QFile f(TestData(QStringLiteral("jpeg/testorig.jpg")));
                        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                    }())));
        return once;
    }();
    return made;
}

// A 640 x 480 PPM of one colour with a faint slope on it: `level` and up.
QByteArray EvenPixels(int level, int slope)
{
    QByteArray ppm("P6\n640 480\n255\n");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c)
                ppm.append(char(std::min(255, level + slope * (x + 2 * y + 50 * c) / 1120)));
    return ppm;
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
        // Every band but the first a helper's where they can have it.
        ReadJpegFile(file.toUtf8().toStdString(), *loaded.picture, rowsDone,
                     JpegDecoding{bands, bands != 1});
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

// How the three loads in bands went: how many started at restart markers,
// how many skipped to their rows; none when one differed from the serial load.
struct Banded {
    int atMarkers = 0, sync = 0;
};

// Loads the file serially and in 2, 3 and 8 bands: the same error text and
// the same pixels each time.
std::optional<Banded> CompareWithSerial(const QString& file)
{
    const Loaded serial = Load(file, 1);
    Banded taken;
    for (const int bands : {2, 3, 8}) {
        const std::uint64_t before = JpegBandDecodes(), syncBefore = JpegSyncBandDecodes();
        const Loaded banded =
            Load(file, bands, serial.error.isEmpty() ? serial.picture.get() : nullptr);
        const int sync = int(JpegSyncBandDecodes() - syncBefore);
        taken.sync += sync;
        taken.atMarkers += int(JpegBandDecodes() - before) - sync;
        if (banded.error != serial.error) {
            QTest::qFail(qPrintable(QStringLiteral("%1 bands: \"%2\", serially: \"%3\"")
                                        .arg(bands)
                                        .arg(banded.error, serial.error)),
                         __FILE__, __LINE__);
            return std::nullopt;
        }
        if (serial.error.isEmpty() && !SamePixels(*banded.picture, *serial.picture)) {
            QTest::qFail(qPrintable(QStringLiteral("%1 bands: other pixels").arg(bands)), __FILE__,
                         __LINE__);
            return std::nullopt;
        }
    }
    return taken;
}

// Whether the three loads went as `way` says: all at markers, all sync,
// or none in bands.
bool WentAs(const Banded& taken, const QString& way)
{
    if (way == QLatin1String("markers"))
        return taken.atMarkers == 3 && taken.sync == 0;
    if (way == QLatin1String("sync"))
        return taken.atMarkers == 0 && taken.sync == 3;
    return taken.atMarkers == 0 && taken.sync == 0;
}

// How often `reason` was given since `before`.
std::uint64_t CountSince(const std::map<Fallback, std::uint64_t>& before, Fallback reason)
{
    const auto after = LeftToLibjpegCounts();
    const std::uint64_t was = before.count(reason) ? before.at(reason) : 0;
    return after.count(reason) ? after.at(reason) - was : 0;
}

// The band counters and the fallbacks' reasons before a load.
struct Counters {
    std::uint64_t bands = JpegBandDecodes(), sync = JpegSyncBandDecodes();
    std::map<Fallback, std::uint64_t> reasons = LeftToLibjpegCounts();
};

// That the one load since `before` went `way` (markers, sync, or none),
// and where none, that it was left to the serial decode for `reason`.
void VerifyWentOnce(const Counters& before, const QString& way, Fallback reason)
{
    const int sync = int(JpegSyncBandDecodes() - before.sync);
    const int atMarkers = int(JpegBandDecodes() - before.bands) - sync;
    QCOMPARE(atMarkers, way == QLatin1String("markers") ? 1 : 0);
    QCOMPARE(sync, way == QLatin1String("sync") ? 1 : 0);
    if (way == QLatin1String("none"))
        QCOMPARE(CountSince(before.reasons, reason), std::uint64_t(1));
}

} // namespace

class TestJpegBands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bandsGiveTheSerialPicture_data();
    void bandsGiveTheSerialPicture();
    void damagedFilesDecodeAsSerially_data();
    void damagedFilesDecodeAsSerially();
    void damagedFilesWithoutMarkersDecodeAsSerially_data();
    void damagedFilesWithoutMarkersDecodeAsSerially();
    void withFewerThreadsOrCoresTheResultIsTheSame_data();
    void withFewerThreadsOrCoresTheResultIsTheSame();
    void cmykInBandsIsConvertedAsSerially_data();
    void cmykInBandsIsConvertedAsSerially();
    void previewsInBandsAreDjpegs_data();
    void previewsInBandsAreDjpegs();
    void syncBandsGiveTheSerialPicture_data();
    void syncBandsGiveTheSerialPicture();
    void sharesCutAnywhereFallInStep();
};

void TestJpegBands::bandsGiveTheSerialPicture_data()
{
    QTest::addColumn<QStringList>("cjpeg");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("way"); // markers, sync, or none (serial)
    QTest::addColumn<int>("tail");    // bytes after the end of the picture
    const auto args = [](const char* sampling, const char* restart = nullptr) {
        QStringList list = QString::fromLatin1(sampling).split(QLatin1Char(' '));
        if (restart)
            list << QStringLiteral("-restart") << QString::fromLatin1(restart);
        return list;
    };
    const QString markers = QStringLiteral("markers"), sync = QStringLiteral("sync"),
                  none = QStringLiteral("none");
    // 4:2:0 MCUs are 16 x 16: 15 a row, 10 rows.
    QTest::newRow("4:2:0, every MCU row") << args("-sample 2x2", "1") << QString() << markers << 0;
    QTest::newRow("4:2:0, every 2 rows") << args("-sample 2x2", "2") << QString() << markers << 0;
    QTest::newRow("4:2:0, every 3 rows") << args("-sample 2x2", "3") << QString() << markers << 0;
    QTest::newRow("4:2:0, every 5 MCUs, three a row")
        << args("-sample 2x2", "5B") << QString() << markers << 0;
    QTest::newRow("4:2:0, every 7 MCUs, at a row start once")
        << args("-sample 2x2", "7B") << QString() << markers << 0;
    QTest::newRow("4:2:0, every 11 MCUs, never at a row start")
        << args("-sample 2x2", "11B") << QString() << none << 0;
    QTest::newRow("interval longer than the picture")
        << args("-sample 2x2", "20") << QString() << none << 0;
    QTest::newRow("4:4:4, every MCU row") << args("-sample 1x1", "1") << QString() << markers << 0;
    QTest::newRow("4:2:2, every MCU row") << args("-sample 2x1", "1") << QString() << markers << 0;
    QTest::newRow("1x2, every MCU row") << args("-sample 1x2", "1") << QString() << markers << 0;
    QTest::newRow("grayscale, every MCU row")
        << args("-grayscale", "1") << QString() << markers << 0;
    QTest::newRow("grayscale, every 3 MCUs")
        << args("-grayscale", "3B") << QString() << markers << 0;
    QTest::newRow("one MCU row") << args("-sample 2x2", "1") << QStringLiteral("227x16+0+0") << none
                                 << 0;
    QTest::newRow("three MCU rows, the last partial")
        << args("-sample 2x2", "1") << QStringLiteral("227x37+0+0") << markers << 0;
    QTest::newRow("progressive, every MCU row")
        << args("-progressive -sample 2x2", "1") << QString() << none << 0;
    // Without markers each band skips to its rows.
    QTest::newRow("4:2:0, no markers") << args("-sample 2x2") << QString() << sync << 0;
    QTest::newRow("4:2:2, no markers") << args("-sample 2x1") << QString() << sync << 0;
    QTest::newRow("4:4:4, no markers") << args("-sample 1x1") << QString() << sync << 0;
    QTest::newRow("1x2, no markers") << args("-sample 1x2") << QString() << sync << 0;
    QTest::newRow("grayscale, no markers") << args("-grayscale") << QString() << sync << 0;
    QTest::newRow("4:2:0 with optimised Huffman tables, no markers")
        << args("-sample 2x2 -optimize") << QString() << sync << 0;
    QTest::newRow("one MCU row, no markers")
        << args("-sample 2x2") << QStringLiteral("227x16+0+0") << none << 0;
    QTest::newRow("two MCU rows, the last partial, no markers")
        << args("-sample 2x2") << QStringLiteral("227x21+0+0") << none << 0;
    // A band of a row and its two rows of context is not worth a helper.
    QTest::newRow("three MCU rows, the last partial, no markers")
        << args("-sample 2x2") << QStringLiteral("227x37+0+0") << none << 0;
    QTest::newRow("4:4:4, 4 x 4 MCU rows, partial both ways, no markers")
        << args("-sample 1x1") << QStringLiteral("27x29+3+5") << sync << 0;
    QTest::newRow("4:2:2, odd width, no markers")
        << args("-sample 2x1") << QStringLiteral("37x149+11+0") << sync << 0;
    // What follows the end of the picture is never its data.
    QTest::newRow("200 kB after the end of the picture, no markers")
        << args("-sample 2x2") << QString() << sync << 200000;
}

void TestJpegBands::bandsGiveTheSerialPicture()
{
    QFETCH(QStringList, cjpeg);
    QFETCH(QString, crop);
    QFETCH(QString, way);
    QFETCH(int, tail);
    QTemporaryDir dir;
    const QByteArray jpeg = Encode(cjpeg, crop) + QByteArray(tail, '\x5a');
    QVERIFY2(jpeg.size() > tail, "cjpeg made no file");
    const QString file = Save(dir, jpeg);
    const std::optional<Banded> taken = CompareWithSerial(file);
    QVERIFY(taken);
    QVERIFY2(WentAs(*taken, way),
             qPrintable(
                 QStringLiteral("%1 at markers, %2 sync").arg(taken->atMarkers).arg(taken->sync)));

    // And the serial picture is djpeg's.
    const Loaded loaded = Load(file, 0);
    QVERIFY(loaded.error.isEmpty());
    VerifySameAs(*loaded.picture, Djpeg(file));
}

void TestJpegBands::damagedFilesDecodeAsSerially_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("inBands");     // out of 3 loads; -1: as the decoder finds the data
    QTest::addColumn<Fallback>("reason"); // why the bands gave way, each time; None: as found
    const Fallback markers = Fallback::MarkersMissing, inBand = Fallback::TroubleInABand;
    QTest::newRow("a marker missing") << "remove marker 6" << 0 << markers;
    QTest::newRow("markers out of sequence") << "renumber marker 6" << 0 << markers;
    QTest::newRow("a segment of the second band cut short") << "shorten segment 7" << 0 << inBand;
    QTest::newRow("garbage inside the second band") << "garble segment 7" << -1 << Fallback::None;
    QTest::newRow("the file cut inside the last band") << "cut at 95%" << 0 << markers;
    QTest::newRow("the file cut inside the first band") << "cut at 20%" << 0 << markers;
    QTest::newRow("a marker where the data ends") << "marker before the end" << 0 << markers;
    // Bytes the last blocks do not use: libjpeg skips them after the picture.
    QTest::newRow("data after the last blocks") << "append data" << -1 << Fallback::None;
}

void TestJpegBands::damagedFilesDecodeAsSerially()
{
    QFETCH(QString, damage);
    QFETCH(int, inBands);
    QFETCH(Fallback, reason);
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
    const std::optional<Banded> taken = CompareWithSerial(Save(dir, jpeg));
    QVERIFY(taken);
    QCOMPARE(taken->sync, 0); // a file with markers never skips
    if (inBands >= 0)
        QCOMPARE(taken->atMarkers, inBands);
    if (reason != Fallback::None)
        QCOMPARE(CountSince(before, reason), std::uint64_t(3));
}

void TestJpegBands::damagedFilesWithoutMarkersDecodeAsSerially_data()
{
    // Where in the scan's data (a share of its bytes), and what: the first
    // band ends at about half the rows, nearer 40 % of the data.
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("damage");
    // The damage shows: each banded load gave way. libjpeg-turbo's fast
    // Huffman path takes a bad code as 0 without a warning, as the serial
    // decode does; whether the lost step shows later depends on the data.
    QTest::addColumn<bool>("warned");
    QTest::newRow("garbage in the lower band") << 85 << "garble" << false;
    QTest::newRow("garbage in the upper band") << 15 << "garble" << false;
    QTest::newRow("a bad Huffman code in the lower band") << 85 << "bad code" << false;
    QTest::newRow("a bad Huffman code in the upper band") << 10 << "bad code" << false;
    QTest::newRow("the file cut in the lower band") << 90 << "cut" << true;
    QTest::newRow("the file cut in the upper band") << 20 << "cut" << true;
    QTest::newRow("a marker inside the lower band") << 80 << "marker" << true;
    // Bytes after the last blocks, before the end of picture, change no
    // pixel: libjpeg skips them (with a warning where it did not read them
    // ahead), and the bands stop at the last block.
    QTest::newRow("a few bytes after the last blocks") << 100 << "append 3 bytes" << false;
    QTest::newRow("data after the last blocks") << 100 << "append 64 bytes" << false;
    // libjpeg-turbo reads 0xff fill bytes before a stuffed zero as one 0xff
    // or as the data's end, as its buffer falls: the bands leave them alone.
    QTest::newRow("fill bytes before a stuffed zero") << 60 << "fill" << false;
    // libjpeg's error after the picture is the load's error.
    QTest::newRow("a second frame after the scan") << 100 << "frame" << true;
}

void TestJpegBands::damagedFilesWithoutMarkersDecodeAsSerially()
{
    QFETCH(int, percent);
    QFETCH(QString, damage);
    QFETCH(bool, warned);
    QByteArray jpeg = Encode({QStringLiteral("-sample"), QStringLiteral("2x2")});
    QVERIFY(!jpeg.isEmpty());
    const auto [begin, end] = ScanData(jpeg, 1);
    QVERIFY(begin > 0 && end > begin);
    const qsizetype at = begin + (end - begin) * percent / 100;
    if (damage == QLatin1String("garble")) {
        for (qsizetype k = at; k < at + 24; ++k)
            jpeg[k] = char(0x5a ^ k);
    } else if (damage == QLatin1String("bad code")) {
        // 128 1 bits: more than a code and its value bits can take, and no
        // code of the standard tables is sixteen of them.
        QByteArray ones;
        for (int k = 0; k < 16; ++k)
            ones.append("\xff\x00", 2);
        jpeg.replace(at, ones.size(), ones);
    } else if (damage == QLatin1String("fill")) {
        const qsizetype stuffed = jpeg.indexOf(QByteArray("\xff\x00", 2), at);
        QVERIFY(stuffed > 0 && stuffed < end);
        jpeg.insert(stuffed, QByteArray(92, '\xff'));
    } else if (damage == QLatin1String("cut")) {
        jpeg.truncate(at);
    } else if (damage == QLatin1String("marker")) {
        jpeg.insert(at, QByteArray("\xff\xd3", 2));
    } else if (damage.startsWith(QLatin1String("append"))) {
        jpeg.insert(end, QByteArray(damage.split(QLatin1Char(' '))[1].toInt(), '\x5a'));
    } else if (damage == QLatin1String("frame")) {
        const qsizetype sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        QVERIFY(sof > 0);
        const int length = (uchar(jpeg[sof + 2]) << 8) | uchar(jpeg[sof + 3]);
        jpeg.insert(end, jpeg.mid(sof, length + 2));
    }
    QTemporaryDir dir;
    const auto before = LeftToLibjpegCounts();
    const std::optional<Banded> taken = CompareWithSerial(Save(dir, jpeg));
    QVERIFY(taken);
    QCOMPARE(taken->atMarkers, 0);
    if (warned) {
        QCOMPARE(taken->sync, 0);
        QCOMPARE(CountSince(before, Fallback::TroubleInABand), std::uint64_t(3));
    }
}

void TestJpegBands::withFewerThreadsOrCoresTheResultIsTheSame_data()
{
    QTest::addColumn<QStringList>("cjpeg");
    QTest::addColumn<int>(
        "starts"); // threads that may start, of the seven 8 bands ask for; -1: all
    QTest::addColumn<bool>("oneCore"); // the load on one core, its bands as many as the cores
    QTest::addColumn<QString>("way");
    QTest::addColumn<Fallback>("reason"); // why a load went serially
    const QStringList restart{QStringLiteral("-restart"), QStringLiteral("1")};
    const Fallback noThread = Fallback::NoHelperThread;
    // Bands at markers cost nothing more one after the other; sync does.
    QTest::newRow("restart markers, no thread") << restart << 0 << false << "markers" << noThread;
    QTest::newRow("restart markers, two threads") << restart << 2 << false << "markers" << noThread;
    QTest::newRow("no markers, no thread") << QStringList{} << 0 << false << "none" << noThread;
    // As many bands as threads started, planned for them.
    QTest::newRow("no markers, two threads") << QStringList{} << 2 << false << "sync" << noThread;
    // Two bands at markers cost one core nothing; sync would cost it.
    const Fallback oneCore = Fallback::OneCore;
    QTest::newRow("restart markers, one core") << restart << -1 << true << "markers" << oneCore;
    QTest::newRow("no markers, one core") << QStringList{} << -1 << true << "none" << oneCore;
}

void TestJpegBands::withFewerThreadsOrCoresTheResultIsTheSame()
{
    QFETCH(QStringList, cjpeg);
    QFETCH(int, starts);
    QFETCH(bool, oneCore);
    QFETCH(QString, way);
    QFETCH(Fallback, reason);
    QTemporaryDir dir;
    const QString file = Save(dir, Encode(cjpeg));
    const Loaded serial = Load(file, 1);
    testing::RefusedThreadStarts = 0;
    testing::ThreadStartsLeft = starts;
    const Counters before;
    Loaded banded;
    {
        const std::optional<OnOneCore> core =
            oneCore ? std::make_optional<OnOneCore>() : std::nullopt;
        if (core && !core->Holds())
            QSKIP("this system keeps the test off one core");
        banded = Load(file, oneCore ? 0 : 8, serial.picture.get());
    }
    testing::ThreadStartsLeft = -1;
    if (starts >= 0)
        QVERIFY(testing::RefusedThreadStarts > 0);
    VerifyWentOnce(before, way, reason);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(banded.error.isEmpty(), qPrintable(banded.error));
    QVERIFY(SamePixels(*banded.picture, *serial.picture));
}

void TestJpegBands::cmykInBandsIsConvertedAsSerially_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("markers");   // given a restart marker every MCU row
    QTest::addColumn<bool>("redToBlue"); // the YCCK gradient: red at the top, blue at the bottom
    // ImageMagick writes CMYK as Adobe YCCK; 96 x 80 is 12 x 10 MCUs.
    QTest::newRow("YCCK, restart markers") << "jpeg/ycck-gradient.jpg" << true << true;
    QTest::newRow("YCCK, no markers") << "jpeg/ycck-gradient.jpg" << false << true;
    QTest::newRow("CMYK, restart markers") << "jpeg/cmyk-gradient.jpg" << true << false;
    QTest::newRow("CMYK, no markers") << "jpeg/cmyk-gradient.jpg" << false << false;
}

void TestJpegBands::cmykInBandsIsConvertedAsSerially()
{
    QFETCH(QString, fixture);
    QFETCH(bool, markers);
    QFETCH(bool, redToBlue);
    QTemporaryDir dir;
    QString file = TestData(fixture);
    if (markers) {
        file = dir.filePath(QStringLiteral("restart.jpg"));
        QCOMPARE(QProcess::execute(QStringLiteral("jpegtran"),
                                   {QStringLiteral("-restart"), QStringLiteral("1"),
                                    QStringLiteral("-outfile"), file, TestData(fixture)}),
                 0);
    }
    const std::optional<Banded> taken = CompareWithSerial(file);
    QVERIFY(taken);
    QVERIFY(WentAs(*taken, markers ? QStringLiteral("markers") : QStringLiteral("sync")));
    if (!redToBlue)
        return;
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

void TestJpegBands::syncBandsGiveTheSerialPicture_data()
{
    QTest::addColumn<QByteArray>("pixels");
    QTest::addColumn<QStringList>("cjpeg");
    const auto args = [](const char* a) { return QString::fromLatin1(a).split(QLatin1Char(' ')); };
    const QByteArray photo = LargePixels();
    QTest::newRow("4:2:0") << photo << args("-quality 90 -sample 2x2");
    QTest::newRow("4:2:2") << photo << args("-quality 90 -sample 2x1");
    QTest::newRow("4:4:4") << photo << args("-quality 90 -sample 1x1");
    QTest::newRow("grayscale") << photo << args("-quality 90 -grayscale");
    QTest::newRow("optimised tables, quality 75") << photo << args("-quality 75 -optimize");
    QTest::newRow("optimised tables, quality 95") << photo << args("-quality 95 -optimize");
    // Bright and smooth: the DC tables written for it have no code for a
    // band's first DC value, which the row above then takes in steps.
    QTest::newRow("bright, optimised tables, quality 98")
        << EvenPixels(225, 20) << args("-quality 98 -optimize -sample 2x2");
    QTest::newRow("bright 4:4:4, optimised tables, quality 98")
        << EvenPixels(225, 20) << args("-quality 98 -optimize -sample 1x1");
    // Every block alike: shares that never fall in step are read through by
    // the share before.
    QTest::newRow("flat 4:2:0") << EvenPixels(128, 0) << args("-quality 90 -sample 2x2");
}

void TestJpegBands::syncBandsGiveTheSerialPicture()
{
    QFETCH(QByteArray, pixels);
    QFETCH(QStringList, cjpeg);
    QVERIFY(!pixels.isEmpty());
    QTemporaryDir dir;
    const QString file = Save(dir, Run(QStringLiteral("cjpeg"), cjpeg, pixels));
    const std::optional<Banded> taken = CompareWithSerial(file);
    QVERIFY(taken);
    QVERIFY2(WentAs(*taken, QStringLiteral("sync")),
             qPrintable(QStringLiteral("%1 in sync bands of 3").arg(taken->sync)));
}

// Wherever the shares start, the chain puts every MCU row where the reading
// from the start does, with the same predictors: also where a share starts
// right after a stuffed 0xff.
void TestJpegBands::sharesCutAnywhereFallInStep()
{
    const QByteArray jpeg = Run(QStringLiteral("cjpeg"),
                                {QStringLiteral("-quality"), QStringLiteral("98")}, LargePixels());
    QVERIFY(!jpeg.isEmpty());
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const ByteSource bytes = ByteSource::InMemory(data, std::size_t(jpeg.size()));
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    const std::uint64_t dataStart = std::uint64_t(jpeg.size()) - cinfo.src->bytes_in_buffer;
    const std::optional<JpegFrame> frame = FindJpegFrame(bytes, dataStart);
    QVERIFY(frame);
    const JpegFrame::Mcus g = frame->ScanOfAll();
    const std::optional<ScanCoding> scan = ScanCodingOf(cinfo, g.wide, g.high);
    jpeg_destroy_decompress(&cinfo);
    QVERIFY(scan);
    const std::atomic<bool> notCancelled{false};
    const auto link = [&](int count, SyncChain& chain, int& afterStuffing) {
        std::vector<ShareReading> readings;
        for (const ShareRange& share : CutShares(bytes, dataStart, bytes.Size(), count)) {
            if (share.from > 2 && data[share.from - 1] == 0 && data[share.from - 2] == 0xff)
                ++afterStuffing;
            readings.push_back(ReadShare(bytes, *scan, share, notCancelled));
        }
        return chain.Link(readings);
    };
    int afterStuffing = 0;
    SyncChain serial(bytes, *scan);
    QCOMPARE(link(1, serial, afterStuffing), Fallback::None);
    for (int count = 2; count <= 64; ++count) {
        SyncChain chain(bytes, *scan);
        QCOMPARE(link(count, chain, afterStuffing), Fallback::None);
        for (int row = 0; row <= g.high; ++row) {
            const std::optional<McuPoint> a = chain.At(std::int64_t(row) * g.wide),
                                          b = serial.At(std::int64_t(row) * g.wide);
            QVERIFY(a && b);
            QVERIFY2(a->bits == b->bits && a->fileByte == b->fileByte && a->bit == b->bit &&
                         a->dc == b->dc,
                     qPrintable(QStringLiteral("%1 shares, row %2").arg(count).arg(row)));
        }
    }
    QVERIFY2(afterStuffing > 0, "no share started right after a stuffed 0xff");
}

QTEST_GUILESS_MAIN(TestJpegBands)
#include "tst_jpeg_bands.moc"
