// The bitmap reader against BMP Suite: good files equal their references,
// questionable ones decode sensibly or fail clearly, bad ones never crash.
#include "decoders/BmpReader.h"
#include "picture/Bitmap.h"
#include "picture/PictureError.h"
#include "tests/SamePixels.h"
#include "tests/TestData.h"
#include "tests/TestPrinters.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace vireska;

namespace {

QString Suite(const QString& name)
{
    return TestData(QStringLiteral("bmpsuite/") + name);
}

// A file that cannot be opened gives an empty array, not a failure, so callers notice it by the
// emptiness or by the decoding error that follows.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks the file up in reference.tsv, where a line holds the bitmap's name, a tab and its image's
// name. A file that is not listed and one listed with "-" both give an empty string.
QString Reference(const QString& file)
{
    const QByteArray tsv = Contents(Suite(QStringLiteral("reference.tsv")));
    for (const QByteArray& line : tsv.split('\n')) {
        const QList<QByteArray> cols = line.split('\t');
        if (cols.size() == 2 && QString::fromLatin1(cols[0]) == file && cols[1] != "-")
            return QString::fromLatin1(cols[1].trimmed());
    }
    return {};
}

// Decodes, returning the error text ("" on success).
QString Decode(const QByteArray& data, Bitmap& out)
{
    // Only PictureError becomes text; an exception of another type goes on to the caller.
    try {
        ReadBmp(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()),
                out);
    } catch (const PictureError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The QVERIFY and QCOMPARE macros return from the function they stand in, so a failure ends this
// helper and not the test that called it. Both callers therefore have nothing left to do after the
// call.
void VerifyMatchesReference(const QString& file)
{
    const QString ref = Reference(file);
    QVERIFY2(!ref.isEmpty(), "no reference image");
    // RGB888 drops any alpha and puts each pixel in three bytes, red first, which the reading at 3
    // * x below relies on.
    const QImage expected =
        QImage(Suite(QStringLiteral("reference/") + ref)).convertToFormat(QImage::Format_RGB888);
    // A missing or unreadable reference image stays null through the conversion and is caught
    // here.
    QVERIFY(!expected.isNull());
    Bitmap picture;
    const QString error = Decode(Contents(Suite(file)), picture);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(picture.Width(), expected.width());
    QCOMPARE(picture.Height(), expected.height());
    // The sizes were compared first, so every x and y of the reference also lies inside the
    // decoded picture.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            // QImage pads its rows to a multiple of four bytes: a width of 5 takes 15 bytes of
            // pixels but 16 per row. The row's start is asked for each time instead of being
            // counted on from the last one.
            const uchar* p = expected.constScanLine(y) + 3 * x;
            if (!(picture.Pixel(x, y) == Color{p[0], p[1], p[2]}))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QLatin1String(Describe(picture.Pixel(x, y))))));
        }
}

} // namespace

class TestBmpReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goodFilesEqualTheirReferences_data();
    void goodFilesEqualTheirReferences();
    void questionableFiles_data();
    void questionableFiles();
    void badFilesFailOrDecodeTheSameEveryTime_data();
    void badFilesFailOrDecodeTheSameEveryTime();
    void everyTruncationOfUncompressedDataFails_data();
    void everyTruncationOfUncompressedDataFails();
    void everyTruncationOfRleDataIsSafe();
};

void TestBmpReader::goodFilesEqualTheirReferences_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f :
         {"pal1.bmp",     "pal1bg.bmp",     "pal1wb.bmp",      "pal4.bmp",      "pal4gs.bmp",
          "pal4rle.bmp",  "pal8-0.bmp",     "pal8.bmp",        "pal8gs.bmp",    "pal8nonsquare.bmp",
          "pal8os2.bmp",  "pal8rle.bmp",    "pal8topdown.bmp", "pal8v4.bmp",    "pal8v5.bmp",
          "pal8w124.bmp", "pal8w125.bmp",   "pal8w126.bmp",    "rgb16-565.bmp", "rgb16-565pal.bmp",
          "rgb16.bmp",    "rgb16bfdef.bmp", "rgb24.bmp",       "rgb24pal.bmp",  "rgb32.bmp",
          "rgb32bf.bmp",  "rgb32bfdef.bmp"})
        QTest::newRow(f) << QStringLiteral("g/") + QString::fromLatin1(f);
}

void TestBmpReader::goodFilesEqualTheirReferences()
{
    QFETCH(QString, file);
    VerifyMatchesReference(file);
}

void TestBmpReader::questionableFiles_data()
{
    // "reference": equals its reference image; "decodes": a sensible picture
    // that differs from the reference only where the reference shows
    // transparency, colour management or a different rounding of wide
    // channels; "error": a clear refusal.
    QTest::addColumn<QString>("file");
    // questionableFiles tests for "reference" and "error"; any other text here is treated as
    // "decodes".
    QTest::addColumn<QString>("outcome");
    const char* reference[] = {"pal1p1",          "pal2",           "pal2color",    "pal4rlecut",
                               "pal8offs",        "pal8os2-hs",     "pal8os2-sz",   "pal8os2sp",
                               "pal8os2v2-16",    "pal8os2v2-40sz", "pal8os2v2-sz", "pal8os2v2",
                               "pal8oversizepal", "pal8rlecut",     "rgb16-231",    "rgb16-3103",
                               "rgb16faketrns",   "rgb24largepal",  "rgb24lprof",   "rgb24prof",
                               "rgb32-xbgr",      "rgb32fakealpha", "rgb32h52"};
    const char* decodes[] = {"pal4rletrns",  "pal8rletrns",    "rgb24prof2",  "rgb32-111110",
                             "rgb32-7187",   "rgba16-1924",    "rgba16-4444", "rgba16-5551",
                             "rgba32-1",     "rgba32-1010102", "rgba32-2",    "rgba32-61754",
                             "rgba32-81284", "rgba32abf",      "rgba32h56"};
    const char* errors[] = {"pal1huffmsb", "rgb24jpeg", "rgb24png", "rgb24rle24", "rgba64"};
    for (const char* f : reference)
        QTest::newRow(f) << QStringLiteral("q/%1.bmp").arg(QLatin1String(f)) << "reference";
    for (const char* f : decodes)
        QTest::newRow(f) << QStringLiteral("q/%1.bmp").arg(QLatin1String(f)) << "decodes";
    for (const char* f : errors)
        QTest::newRow(f) << QStringLiteral("q/%1.bmp").arg(QLatin1String(f)) << "error";
}

void TestBmpReader::questionableFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, outcome);
    // Leaves at once, whether or not the comparison inside failed.
    if (outcome == QLatin1String("reference"))
        return VerifyMatchesReference(file);
    Bitmap picture;
    const QString error = Decode(Contents(Suite(file)), picture);
    // A refusal has to carry exactly this text; an error about something else, such as the
    // picture's size, fails the row.
    if (outcome == QLatin1String("error")) {
        QCOMPARE(error, QStringLiteral("Bitmap image is not valid"));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Only the size is compared, since the pixels may differ in the ways listed with the rows. The
    // image needs no conversion for that.
    const QImage ref(Suite(QStringLiteral("reference/") + Reference(file)));
    QCOMPARE(picture.Width(), ref.width());
    QCOMPARE(picture.Height(), ref.height());
}

void TestBmpReader::badFilesFailOrDecodeTheSameEveryTime_data()
{
    QTest::addColumn<QString>("file");
    // False does not mean that either outcome will do: such a row has to decode without an error,
    // and to the same pixels both times.
    QTest::addColumn<bool>("mustFail");
    for (const char* f : {"badbitcount", "badheadersize", "badpalettesize", "badplanes", "badwidth",
                          "reallybig", "rletopdown", "shortfile"})
        QTest::newRow(f) << QStringLiteral("b/%1.bmp").arg(QLatin1String(f)) << true;
    for (const char* f :
         {"badbitssize", "baddens1", "baddens2", "badfilesize", "badrle", "badrle4", "badrle4bis",
          "badrle4ter", "badrlebis", "badrleter", "pal8badindex", "rgb16-880"})
        QTest::newRow(f) << QStringLiteral("b/%1.bmp").arg(QLatin1String(f)) << false;
}

void TestBmpReader::badFilesFailOrDecodeTheSameEveryTime()
{
    QFETCH(QString, file);
    QFETCH(bool, mustFail);
    const QByteArray data = Contents(Suite(file));
    // Empty data is refused as an invalid bitmap too, so without this check an unreadable file
    // would pass as a properly rejected one.
    QVERIFY(!data.isEmpty());
    // Decoded over bitmaps of different contents: any pixel the reader left
    // unwritten would show up as a difference.
    Bitmap first, second;
    first.SetSize(7, 5);
    second.SetSize(7, 5);
    // The second bitmap gets a colour over all of its 7 by 5 pixels, while the first keeps what
    // SetSize left there.
    for (int y = 0; y < 5; ++y)
        second.Store(y, 0, 7, {1, 2, 3});
    const QString error1 = Decode(data, first);
    const QString error2 = Decode(data, second);
    QCOMPARE(error1, error2);
    if (mustFail) {
        // A refusal is either the general one or one about the size. Of the latter only the
        // beginning is compared.
        QVERIFY2(error1 == QLatin1String("Bitmap image is not valid") ||
                     error1.startsWith(QLatin1String("Picture size")),
                 qPrintable(error1));
        return;
    }
    // The two errors were found equal above, so an empty first one means that both decodings
    // succeeded.
    QVERIFY2(error1.isEmpty(), qPrintable(error1));
    QVERIFY(SamePixels(first, second));
}

void TestBmpReader::everyTruncationOfUncompressedDataFails_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f : {"g/pal1.bmp", "g/pal4.bmp", "g/pal8.bmp", "g/rgb16.bmp", "g/rgb24.bmp",
                          "g/rgb32bf.bmp", "g/pal8os2.bmp", "g/pal8v5.bmp"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// Cuts the file at lengths from 0 up, in steps of its size divided by 997 but at least 1. A file
// of 9970 bytes is cut at 0, 10, 20 and so on, and one shorter than 1994 bytes at every length, so
// even a large file costs fewer than 2000 decodings.
void TestBmpReader::everyTruncationOfUncompressedDataFails()
{
    QFETCH(QString, file);
    const QByteArray data = Contents(Suite(file));
    Bitmap picture;
    // The whole file has to decode first, or the cuts below would fail for a reason that has
    // nothing to do with cutting.
    QCOMPARE(Decode(data, picture), QString());
    // Every byte of these files is header, palette or pixels: any cut removes
    // something that the picture needs.
    for (qsizetype n = 0; n < data.size(); n += std::max<qsizetype>(1, data.size() / 997))
        QCOMPARE(Decode(data.left(n), picture), QStringLiteral("Bitmap image is not valid"));
}

// Run-length data that ends early may still give a picture, so a cut has no fixed outcome here.
// What must hold is that the same bytes give the same error, or the same pixels, whatever the
// target bitmap was before.
void TestBmpReader::everyTruncationOfRleDataIsSafe()
{
    for (const char* f : {"g/pal4rle.bmp", "g/pal8rle.bmp"}) {
        const QByteArray data = Contents(Suite(QString::fromLatin1(f)));
        // Every length is tried, from no bytes at all to one short of the whole file.
        for (qsizetype n = 0; n < data.size(); ++n) {
            // One target is fresh and the other already has a size, so a decoder that relied on
            // the target's earlier state would give two different results.
            Bitmap a, b;
            b.SetSize(3, 3);
            const QString error = Decode(data.left(n), a);
            QCOMPARE(Decode(data.left(n), b), error);
            if (error.isEmpty())
                QVERIFY(SamePixels(a, b));
        }
    }
}

// No application object is made: reading files and using QImage work without one.
QTEST_APPLESS_MAIN(TestBmpReader)
#include "tst_bmp_reader.moc"
