// Loading picture files: the extension rule and the JPEG decoder, checked
// against djpeg on this machine.
#include "Bitmap.h"
#include "Djpeg.h"
#include "FailingThreadStart.h"
#include "PictureError.h"
#include "PictureFile.h"
#include "SamePixels.h"
#include "TestData.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vireska;

namespace {

std::string Bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The error a load gives, or nothing.
QString LoadError(const std::string& file, Bitmap& picture)
{
    try {
        ReadPictureFile(file, picture);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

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
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void fileNamesInAnyEncodingOpen();
    void largePicturesLoadWithoutHelperThreads_data();
    void largePicturesLoadWithoutHelperThreads();
    void aLeasedFileWaitsForItsHolderBriefly_data();
    void aLeasedFileWaitsForItsHolderBriefly();
};

void TestPictureFile::extensionRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("kind");
    QTest::newRow("upper case JPG") << "/pics/A.JPG"
                                    << ".jpg" << int(PictureKind::Jpeg);
    QTest::newRow("mixed case Bmp") << "x.Bmp"
                                    << ".bmp" << int(PictureKind::Bmp);
    QTest::newRow(".jpeg") << "photo.jpeg"
                           << ".jpeg" << int(PictureKind::Unsupported);
    QTest::newRow("no dot") << "/tmp/photo"
                            << "" << int(PictureKind::Unsupported);
    QTest::newRow("dot only in the folder") << "my.pics/photo"
                                            << "" << int(PictureKind::Unsupported);
    QTest::newRow("last dot counts") << "archive.tar.bmp"
                                     << ".bmp" << int(PictureKind::Bmp);
    QTest::newRow("trailing dot") << "photo.jpg."
                                  << "." << int(PictureKind::Unsupported);
    QTest::newRow("png") << "a.png"
                         << ".png" << int(PictureKind::Unsupported);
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
    QVERIFY2(ref.channels == 3, "djpeg gave no colour output");
    VerifySameAs(picture, ref);
}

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
    std::set<int> levels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            levels.insert(picture.Pixel(x, y).r);
    QVERIFY2(levels.size() > 236, qPrintable(QString::number(levels.size())));
}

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

void TestPictureFile::truncatedJpegLoadsAsDecoded()
{
    const QString path = TestData(QStringLiteral("jpeg/truncated.jpg"));
    Bitmap picture;
    ReadPictureFile(Bytes(path), picture);
    QCOMPARE(picture.Width(), 227);
    QCOMPARE(picture.Height(), 149);
    VerifySameAs(picture, Djpeg(path));
}

void TestPictureFile::specialFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("FIFO named .jpg") << "fifo"
                                     << "x.jpg";
    QTest::newRow("FIFO named .bmp") << "fifo"
                                     << "x.bmp";
    QTest::newRow("/dev/zero through a link named .bmp") << "zero"
                                                         << "zero.bmp";
    QTest::newRow("/dev/zero through a link named .jpg") << "zero"
                                                         << "zero.jpg";
    QTest::newRow("socket named .jpg") << "socket"
                                       << "s.jpg";
}

void TestPictureFile::specialFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const std::string path = Bytes(dir.filePath(name));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(path.c_str(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(symlink("/dev/zero", path.c_str()), 0);
    } else {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(s >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(path.size() < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size());
        QCOMPARE(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(s);
    }
    // Read on a thread of its own, so that a reader that blocks fails the
    // test instead of hanging it.
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> message = result->get_future();
    std::thread([result, path] {
        try {
            Bitmap picture;
            ReadPictureFile(path, picture);
            result->set_value("read without an error");
        } catch (const std::exception& e) {
            result->set_value(e.what());
        }
    }).detach();
    if (message.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        close(open(path.c_str(), O_WRONLY | O_NONBLOCK)); // lets a waiting FIFO reader go
        QFAIL("opening blocked");
    }
    const std::string text = message.get();
    QVERIFY2(text.starts_with("Cannot open file \"" + path + "\""), text.c_str());
}

void TestPictureFile::decoderErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("12-bit samples") << TestData(QStringLiteral("jpeg/testorig12.jpg"))
                                    << "JPEG error #15: Unsupported JPEG data precision 12";
    QTest::newRow("a bitmap named .jpg")
        << QStringLiteral("@bitmap.jpg")
        << "JPEG error #53: Not a JPEG file: starts with 0x42 0x4d";
    QTest::newRow("empty .jpg") << QStringLiteral("@empty.jpg") << "JPEG error #";
    QTest::newRow("missing .jpg") << QStringLiteral("/nonexistent/photo.jpg")
                                  << "Cannot open file \"/nonexistent/photo.jpg\"";
    QTest::newRow("missing .bmp") << QStringLiteral("/nonexistent/photo.bmp")
                                  << "Cannot open file \"/nonexistent/photo.bmp\"";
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
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    QVERIFY(sof > 0);
    for (qsizetype at : {sof + 5, sof + 7}) {
        bytes[at] = char(60000 >> 8);
        bytes[at + 1] = char(60000 & 0xff);
    }
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("huge.jpg")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const QString error = ErrorOf(Bytes(out.fileName()));
    QVERIFY2(error.startsWith(QStringLiteral("Picture size 60000 x 60000 is too large")),
             qPrintable(error));
}

void TestPictureFile::fileNamesInAnyEncodingOpen()
{
    QTemporaryDir dir;
    const std::string base = Bytes(dir.path());
    // UTF-8, and Latin-2 bytes that are no valid UTF-8.
    for (const std::string& name : {base + "/zdj\xc4\x99"
                                           "cie.jpg",
                                    base + "/zdj\xea"
                                           "cie.jpg"}) {
        QFile src(TestData(QStringLiteral("jpeg/testorig.jpg")));
        QVERIFY(src.open(QIODevice::ReadOnly));
        const QByteArray data = src.readAll();
        std::FILE* f = std::fopen(name.c_str(), "wb");
        QVERIFY(f);
        QCOMPARE(std::fwrite(data.constData(), 1, std::size_t(data.size()), f),
                 std::size_t(data.size()));
        std::fclose(f);
        Bitmap picture;
        QCOMPARE(ReadPictureFile(name, picture), PictureKind::Jpeg);
        QCOMPARE(picture.Width(), 227);
        std::remove(name.c_str()); // Qt cannot name the Latin-2 one to clean up
    }
}

void TestPictureFile::largePicturesLoadWithoutHelperThreads_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << QStringLiteral("big.jpg");
    QTest::newRow("bitmap") << QStringLiteral("big.bmp");
}

void TestPictureFile::largePicturesLoadWithoutHelperThreads()
{
    QFETCH(QString, name);
    // 1600 x 1200 x 3 bytes: above the 4 MiB from which a helper starts.
    QImage image(1600, 1200, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 3 % 256, (x ^ y) % 256));
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name.endsWith(QStringLiteral(".bmp"))) {
        QVERIFY(image.save(path));
    } else {
        const QString ppm = dir.filePath(QStringLiteral("big.ppm"));
        QVERIFY(image.save(ppm));
        QCOMPARE(
            QProcess::execute(QStringLiteral("cjpeg"), {QStringLiteral("-outfile"), path, ppm}), 0);
    }
    Bitmap withThreads;
    ReadPictureFile(Bytes(path), withThreads);

    testing::RefusedThreadStarts = 0;
    testing::FailThreadStart = true;
    Bitmap withoutThreads;
    const QString error = LoadError(Bytes(path), withoutThreads);
    testing::FailThreadStart = false;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(testing::RefusedThreadStarts > 0);
    QVERIFY(SamePixels(withThreads, withoutThreads));
    if (name.endsWith(QStringLiteral(".bmp")))
        QCOMPARE(withoutThreads.Pixel(1599, 1199),
                 (Color{1599 * 7 % 256, 1199 * 3 % 256, (1599 ^ 1199) % 256}));
}

void TestPictureFile::aLeasedFileWaitsForItsHolderBriefly_data()
{
    // What the holder does when the kernel asks it to give its lease up; the
    // load's error ("" when it loads); how long it may take at most.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("gives it up 200 ms later") << "release"
                                              << "" << 1500;
    QTest::newRow("never gives it up") << "keep"
                                       << ". The file is in use by another program" << 3000;
    QTest::newRow("puts a FIFO in the file's place") << "fifo"
                                                     << ". Not a regular file" << 3000;
}

void TestPictureFile::aLeasedFileWaitsForItsHolderBriefly()
{
    QFETCH(QString, holder);
    QFETCH(QString, error);
    QFETCH(int, maxMs);
    // A file server's oplock, as another program's write lease: the kernel
    // tells the holder with SIGIO.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leased.bmp"));
    QVERIFY(QFile::copy(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")), path));
    const std::string file = Bytes(path);
    const std::string fifo = Bytes(dir.filePath(QStringLiteral("fifo")));
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    Bitmap expected;
    ReadPictureFile(file, expected);

    int ready[2];
    QCOMPARE(pipe(ready), 0);
    sigset_t sigio;
    sigemptyset(&sigio);
    sigaddset(&sigio, SIGIO);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &sigio, &before); // the holder inherits it blocked
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(file.c_str(), O_RDWR);
        const char leased = fd >= 0 && fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &leased, 1);
        const timespec patience{10, 0};
        if (leased == 'y' && sigtimedwait(&sigio, nullptr, &patience) == SIGIO) {
            if (holder == QLatin1String("release")) {
                const timespec moment{0, 200 * 1000 * 1000};
                nanosleep(&moment, nullptr);
                fcntl(fd, F_SETLEASE, F_UNLCK);
            } else if (holder == QLatin1String("fifo")) {
                (void)!rename(fifo.c_str(), file.c_str());
                fcntl(fd, F_SETLEASE, F_UNLCK);
            }
            const timespec rest{5, 0};
            nanosleep(&rest, nullptr); // keeps a kept lease until the reader gave up
        }
        _exit(0);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    QVERIFY(pid > 0);
    char leased = 0;
    QCOMPARE(read(ready[0], &leased, 1), ssize_t(1));
    close(ready[0]);
    close(ready[1]);
    QCOMPARE(leased, 'y');

    Bitmap picture;
    const auto start = std::chrono::steady_clock::now();
    const QString loadError = LoadError(file, picture);
    const auto took = std::chrono::steady_clock::now() - start;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    QVERIFY2(took < std::chrono::milliseconds(maxMs),
             qPrintable(QString::number(
                 std::chrono::duration_cast<std::chrono::milliseconds>(took).count())));
    if (error.isEmpty()) {
        QVERIFY2(loadError.isEmpty(), qPrintable(loadError));
        QVERIFY(SamePixels(picture, expected));
    } else {
        QCOMPARE(loadError, QStringLiteral("Cannot open file \"%1\"").arg(path) + error);
    }
}

QTEST_APPLESS_MAIN(TestPictureFile)
#include "tst_picture_file.moc"
