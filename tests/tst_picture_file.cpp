// Loading picture files: the extension rule and the JPEG decoder, checked
// against djpeg on this machine.
#include "decoders/PictureFile.h"
#include "picture/Bitmap.h"
#include "picture/PictureError.h"
#include "tests/Djpeg.h"
#include "tests/LoadOutcome.h"
#include "tests/SamePixels.h"
#include "tests/TestData.h"
#include "tests/TestPrinters.h"
#include "tests/shims/FailingThreadStart.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

using namespace vireska;

namespace {

// Turns a path into UTF-8 bytes, the form in which these tests hand names to the loader.
std::string Bytes(const QString& path)
{
    return path.toUtf8().toStdString();
}

// Loads the file into a throwaway picture and returns the text of the PictureError thrown, or an
// empty string if the load succeeds. An unexpected success therefore fails the callers' startsWith
// checks, since their expected messages are not empty. Other exception types pass through.
QString ErrorOf(const std::string& file)
{
    try {
        Bitmap picture;
        ReadPictureFile(file, picture);
    } catch (const PictureError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestPictureFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extensionRule_data();
    void extensionRule();
    void unsupportedExtensionReadsNothing();
    void colorJpegEqualsDjpeg_data();
    void colorJpegEqualsDjpeg();
    void grayscaleKeepsAllLevels();
    void cmykIsConvertedToRgb();
    void truncatedJpegLoadsAsDecoded();
    void decoderErrors_data();
    void decoderErrors();
    void oversizedJpegIsRefusedBeforeDecoding();
    void largePicturesLoadWithoutHelperThreads_data();
    void largePicturesLoadWithoutHelperThreads();
};

// The expected extension includes its dot and is lowered. The kind travels as an int, so
// PictureKind needs no metatype registration to be a column.
void TestPictureFile::extensionRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("kind");
    QTest::newRow("upper case JPG") << "/pics/A.JPG"
                                    << ".jpg" << int(PictureKind::Jpeg);
    QTest::newRow("mixed case Bmp") << "x.Bmp"
                                    << ".bmp" << int(PictureKind::Bmp);
    // The extension is still reported, but only .jpg counts as a JPEG;
    // unsupportedExtensionReadsNothing builds on this.
    QTest::newRow(".jpeg") << "photo.jpeg"
                           << ".jpeg" << int(PictureKind::Unsupported);
    QTest::newRow("no dot") << "/tmp/photo"
                            << "" << int(PictureKind::Unsupported);
    // The search for a dot must not go past the last slash, or this name would give ".pics/photo".
    QTest::newRow("dot only in the folder") << "my.pics/photo"
                                            << "" << int(PictureKind::Unsupported);
    QTest::newRow("last dot counts") << "archive.tar.bmp"
                                     << ".bmp" << int(PictureKind::Bmp);
    // A trailing dot gives ".", unlike a name without a dot, which gives an empty string.
    QTest::newRow("trailing dot") << "photo.jpg."
                                  << "." << int(PictureKind::Unsupported);
    QTest::newRow("png") << "a.png"
                         << ".png" << int(PictureKind::Unsupported);
    // J, P and G are lowered while Ę, two bytes in UTF-8, stays as it is. Lowering by Unicode or
    // locale rules would turn it into ę and fail this row.
    QTest::newRow("only A-Z lower") << "a.JPĘG"
                                    << ".jpĘg" << int(PictureKind::Unsupported);
}

void TestPictureFile::extensionRule()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(int, kind);
    QCOMPARE(QString::fromStdString(FileExtension(name.toStdString())), extension);
    QCOMPARE(int(KindOf(name.toStdString())), kind);
}

// The copy holds a complete JPEG under the name real.jpeg, so a loader that went by content would
// fill the picture. An empty picture shows that the name alone decided.
void TestPictureFile::unsupportedExtensionReadsNothing()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("real.jpeg"));
    QVERIFY(QFile::copy(TestData(QStringLiteral("jpeg/testorig.jpg")), png));
    Bitmap picture;
    QCOMPARE(ReadPictureFile(Bytes(png), picture), PictureKind::Unsupported);
    QVERIFY(picture.Empty());
    // Not even looked at: a missing file with such a name is no error either.
    QCOMPARE(ReadPictureFile("/nonexistent/file.png", picture), PictureKind::Unsupported);
}

void TestPictureFile::colorJpegEqualsDjpeg_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f :
         {"testorig.jpg", "testimgint.jpg", "testimgari.jpg", "progressive.jpg", "sub422.jpg",
          "sub444.jpg", "odd37x23.jpg", "odd37x23prog.jpg", "pixel1x1.jpg"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void TestPictureFile::colorJpegEqualsDjpeg()
{
    QFETCH(QString, file);
    const QString path = TestData(QStringLiteral("jpeg/") + file);
    Bitmap picture;
    QCOMPARE(ReadPictureFile(Bytes(path), picture), PictureKind::Jpeg);
    const Pnm ref = Djpeg(path);
    // Stops here unless the reference has three channels, so that a gray or failed djpeg run isn't
    // compared as colour.
    QVERIFY2(ref.channels == 3, "djpeg gave no colour output");
    VerifySameAs(picture, ref);
}

// Checks gray in two ways: a flat picture must give exactly 128 in all three channels, and a ramp
// must match djpeg's one-channel output and keep its many levels.
void TestPictureFile::grayscaleKeepsAllLevels()
{
    Bitmap flat;
    ReadPictureFile(Bytes(TestData(QStringLiteral("jpeg/gray128.jpg"))), flat);
    for (int y = 0; y < flat.Height(); ++y)
        for (int x = 0; x < flat.Width(); ++x)
            QCOMPARE(flat.Pixel(x, y), (Color{128, 128, 128}));

    const QString ramp = TestData(QStringLiteral("jpeg/grayramp.jpg"));
    Bitmap picture;
    ReadPictureFile(Bytes(ramp), picture);
    const Pnm ref = Djpeg(ramp);
    QCOMPARE(ref.channels, 1);
    VerifySameAs(picture, ref);
    // Red alone is enough to count levels, as the three channels of a gray pixel are equal. At
    // least 237 different values must remain.
    std::set<int> levels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            levels.insert(picture.Pixel(x, y).r);
    QVERIFY2(levels.size() > 236, qPrintable(QString::number(levels.size())));
}

// The fixture must come out as nearly pure red. Five levels of leeway in each channel allow for
// lossy coding and rounding in the conversion.
void TestPictureFile::cmykIsConvertedToRgb()
{
    Bitmap picture;
    ReadPictureFile(Bytes(TestData(QStringLiteral("jpeg/cmyk.jpg"))), picture);
    QCOMPARE(picture.Width(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Color c = picture.Pixel(x, y);
            QVERIFY2(c.r >= 250 && c.g <= 5 && c.b <= 5, Describe(c).constData());
        }
}

// Missing data at the end must not raise an error: the picture keeps its full declared size, and
// the part that couldn't be decoded must be filled as djpeg fills it.
void TestPictureFile::truncatedJpegLoadsAsDecoded()
{
    const QString path = TestData(QStringLiteral("jpeg/truncated.jpg"));
    Bitmap picture;
    ReadPictureFile(Bytes(path), picture);
    QCOMPARE(picture.Width(), 227);
    QCOMPARE(picture.Height(), 149);
    VerifySameAs(picture, Djpeg(path));
}

// A file name starting with "@" is created by decoderErrors in a temporary folder; other names are
// used as they stand. The message is only the beginning of the expected error, because a temporary
// path can't be known here.
void TestPictureFile::decoderErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("12-bit samples") << TestData(QStringLiteral("jpeg/testorig12.jpg"))
                                    << "JPEG error #15: Unsupported JPEG data precision 12";
    // 0x42 0x4d are the letters BM that open a bitmap file: the extension picks the JPEG decoder,
    // which then rejects the content.
    QTest::newRow("a bitmap named .jpg")
        << QStringLiteral("@bitmap.jpg")
        << "JPEG error #53: Not a JPEG file: starts with 0x42 0x4d";
    // An empty file says so, as libjpeg's own file source does.
    QTest::newRow("empty .jpg") << QStringLiteral("@empty.jpg")
                                << "JPEG error #42: Empty input file";
    QTest::newRow("empty .bmp") << QStringLiteral("@empty.bmp") << "Bitmap image is not valid";
    QTest::newRow("missing .jpg") << QStringLiteral("/nonexistent/photo.jpg")
                                  << "Cannot open file \"/nonexistent/photo.jpg\"";
    QTest::newRow("missing .bmp") << QStringLiteral("/nonexistent/photo.bmp")
                                  << "Cannot open file \"/nonexistent/photo.bmp\"";
    // On Linux a folder can be opened for reading and fails only at the first read, yet the error
    // expected is the one for a file that can't be opened.
    QTest::newRow("a folder named .jpg") << QStringLiteral("@folder.jpg") << "Cannot open file";
    QTest::newRow("a folder named .bmp") << QStringLiteral("@folder.bmp") << "Cannot open file";
    QTest::newRow("a JPEG named .bmp")
        << QStringLiteral("@photo.bmp") << "Bitmap image is not valid";
}

void TestPictureFile::decoderErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (file.startsWith(QLatin1Char('@'))) {
        const QString name = dir.filePath(file.mid(1));
        if (name.endsWith(QStringLiteral("bitmap.jpg")))
            QVERIFY(QFile::copy(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")), name));
        else if (name.endsWith(QStringLiteral("photo.bmp")))
            QVERIFY(QFile::copy(TestData(QStringLiteral("jpeg/testorig.jpg")), name));
        else if (name.contains(QStringLiteral("folder")))
            QVERIFY(QDir(dir.path()).mkdir(file.mid(1)));
        else {
            // Reached by the two "@empty" names: opening for writing creates the file, and nothing
            // is written before it closes at the end of this block.
            QFile empty(name);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        file = name;
    }
    const QString error = ErrorOf(Bytes(file));
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

void TestPictureFile::oversizedJpegIsRefusedBeforeDecoding()
{
    // testorig.jpg with its frame header claiming 60000 x 60000 pixels.
    QFile in(TestData(QStringLiteral("jpeg/testorig.jpg")));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // The length is given explicitly. The marker FF C0 is followed by two bytes of length and one
    // of precision, so height starts at sof + 5 and width at sof + 7.
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    QVERIFY(sof > 0);
    for (qsizetype at : {sof + 5, sof + 7}) {
        // Big-endian, high byte first: 60000 is 0xEA60, stored as EA 60.
        bytes[at] = char(60000 >> 8);
        bytes[at + 1] = char(60000 & 0xff);
    }
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("huge.jpg")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes the buffered bytes; ErrorOf opens the file by name and must find all of it.
    out.close();
    const QString error = ErrorOf(Bytes(out.fileName()));
    QVERIFY2(error.startsWith(QStringLiteral("Picture size 60000 x 60000 is too large")),
             qPrintable(error));
}

void TestPictureFile::largePicturesLoadWithoutHelperThreads_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << QStringLiteral("big.jpg");
    QTest::newRow("bitmap") << QStringLiteral("big.bmp");
    QTest::newRow("JPEG with restart markers") << QStringLiteral("bands.jpg");
}

// Loads the same file twice, first with helper threads allowed and then with their start refused,
// and expects equal pixels and no error. The file name's ending chooses how the picture is made.
void TestPictureFile::largePicturesLoadWithoutHelperThreads()
{
    QFETCH(QString, name);
    // 1600 x 1200 x 3 bytes: above the 4 MiB from which a helper starts.
    QImage image(1600, 1200, QImage::Format_RGB888);
    // The pattern repeats only every 256 pixels in each direction, so in the bitmap rows misplaced
    // by less than that show up as differences.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 3 % 256, (x ^ y) % 256));
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name.endsWith(QStringLiteral(".bmp"))) {
        QVERIFY(image.save(path));
    } else {
        // The PPM hands the pixels to cjpeg without loss. A missing or failing tool gives a
        // nonzero result and fails the test.
        const QString ppm = dir.filePath(QStringLiteral("big.ppm"));
        QVERIFY(image.save(ppm));
        const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
        QCOMPARE(
            QProcess::execute(QStringLiteral("cjpeg"), {QStringLiteral("-outfile"), plain, ppm}),
            0);
        // jpegtran adds a restart marker after each row of MCUs without encoding the picture
        // again.
        if (name == QLatin1String("bands.jpg")) // decoded in bands, one on a helper thread
            QCOMPARE(QProcess::execute(QStringLiteral("jpegtran"),
                                       {QStringLiteral("-restart"), QStringLiteral("1"),
                                        QStringLiteral("-outfile"), path, plain}),
                     0);
        else
            QVERIFY(QFile::rename(plain, path));
    }
    Bitmap withThreads;
    ReadPictureFile(Bytes(path), withThreads);

    // The counter is global and keeps its value from the row before, so it is cleared before
    // starts are refused.
    testing::RefusedThreadStarts = 0;
    testing::FailThreadStart = true;
    Bitmap withoutThreads;
    const QString error = LoadError(Bytes(path), withoutThreads);
    // Reset before any check: a failing QVERIFY returns from the function at once and would leave
    // thread starts refused for later loads.
    testing::FailThreadStart = false;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Without a refused start, no helper was asked for and the two loads would prove nothing about
    // the fallback.
    QVERIFY(testing::RefusedThreadStarts > 0);
    QVERIFY(SamePixels(withThreads, withoutThreads));
    // Bitmaps are lossless, so the last pixel can be checked exactly: 11193 % 256 = 185, 3597 %
    // 256 = 13 and 656 % 256 = 144. This also catches an error common to both loads, which
    // comparing them can't.
    if (name.endsWith(QStringLiteral(".bmp")))
        QCOMPARE(withoutThreads.Pixel(1599, 1199),
                 (Color{1599 * 7 % 256, 1199 * 3 % 256, (1599 ^ 1199) % 256}));
}

// Runs without creating an application object, so tests added here can't rely on widgets, pixmaps
// or a running event loop.
QTEST_APPLESS_MAIN(TestPictureFile)
#include "tst_picture_file.moc"
