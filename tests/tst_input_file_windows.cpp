// Opening files on Windows: devices, pipes and folders refused at once,
// names in any script, and a file another program holds open without
// sharing it.
#include "decoders/PictureFile.h"
#include "picture/Bitmap.h"
#include "tests/LoadOutcome.h"
#include "tests/SamePixels.h"
#include "tests/TestData.h"
#include "tests/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <windows.h>

using namespace vireska;

namespace {

// Lets a unique_ptr own a Windows handle, which is a void pointer. unique_ptr does not call it for
// null, so a Handle that was never set closes nothing.
struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

} // namespace

class TestInputFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void devicesAreRefusedAtOnce_data();
    void devicesAreRefusedAtOnce();
    void fileNamesInAnyScriptOpen_data();
    void fileNamesInAnyScriptOpen();
    void aFileHeldWithoutSharingWaitsBriefly_data();
    void aFileHeldWithoutSharingWaitsBriefly();
};

// Windows has long taken reserved names such as CON or LPT1 for devices even with a folder before
// them and an extension after them, in capitals or not. The device rows create nothing: the name
// alone is the test.
void TestInputFile::devicesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("console named .jpg") << "device"
                                        << "CON.jpg";
    QTest::newRow("null device named .bmp") << "device"
                                            << "NUL.bmp";
    QTest::newRow("serial port named .jpg") << "device"
                                            << "COM1.jpg";
    QTest::newRow("printer port named .bmp") << "device"
                                             << "lpt1.bmp";
    QTest::newRow("named pipe .jpg") << "pipe"
                                     << "vireska-test.jpg";
    QTest::newRow("folder named .jpg") << "folder"
                                       << "photos.jpg";
}

void TestInputFile::devicesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QString path = dir.filePath(name);
    // Declared outside the branch so that the server end stays open during the load; the pipe's
    // name goes away with its last handle.
    Handle pipe;
    if (kind == QLatin1String("pipe")) {
        // Pipes have a name space of their own, so this path replaces the one in the temporary
        // folder.
        path = QStringLiteral("\\\\.\\pipe\\") + name;
        pipe.reset(CreateNamedPipeW(reinterpret_cast<const wchar_t*>(path.utf16()),
                                    PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                                    0, nullptr));
        // CreateNamedPipeW reports failure with INVALID_HANDLE_VALUE, not null, so a null check
        // would miss it.
        QVERIFY(pipe.get() != INVALID_HANDLE_VALUE);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(name));
    }
    const std::string file = path.toUtf8().toStdString();
    const std::optional<std::string> message = LoadMessageUnlessBlocked(file);
    // An empty result means the load never came back. The check has to stand before the message is
    // read below, as it returns from the test.
    QVERIFY2(message, "opening blocked");
    // The whole text is compared, so the message has to repeat the path just as it was passed,
    // with its slashes or backslashes unchanged.
    QCOMPARE(QString::fromStdString(*message),
             QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(path));
}

void TestInputFile::fileNamesInAnyScriptOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Polish") << QStringLiteral("zdjęcie żółwia.jpg");
    QTest::newRow("Greek") << QStringLiteral("φωτογραφία.jpg");
    QTest::newRow("Chinese") << QStringLiteral("照片.jpg");
    QTest::newRow("Hebrew") << QStringLiteral("תמונה.bmp");
    // BMP here is Unicode's Basic Multilingual Plane, not the picture format. U+1F4F7 takes two
    // UTF-16 units, D83D DCF7, and four bytes in UTF-8, F0 9F 93 B7, so a conversion that goes
    // unit by unit would spoil the name.
    QTest::newRow("outside the BMP") << QStringLiteral("\U0001F4F7 kolory.jpg");
}

void TestInputFile::fileNamesInAnyScriptOpen()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The name's ending picks the fixture, and with it the kind and width expected: the Hebrew row
    // loads a bitmap 127 pixels wide, the others a JPEG 227 wide.
    const bool bitmap = name.endsWith(QStringLiteral(".bmp"));
    QVERIFY(QFile::copy(TestData(bitmap ? QStringLiteral("bmpsuite/g/rgb24.bmp")
                                        : QStringLiteral("jpeg/testorig.jpg")),
                        path));
    Bitmap picture;
    QCOMPARE(ReadPictureFile(path.toUtf8().toStdString(), picture),
             bitmap ? PictureKind::Bmp : PictureKind::Jpeg);
    QCOMPARE(picture.Width(), bitmap ? 127 : 227);
}

void TestInputFile::aFileHeldWithoutSharingWaitsBriefly_data()
{
    // How long the holder keeps it (ms); the load's error ("" when it
    // loads); how long the load may take at most.
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("maxMs");
    QTest::newRow("closed 200 ms later") << 200 << "" << 1500;
    // The holder cuts the 10000 ms to 4000, still longer than the 3000 the load may take, so the
    // file stays held until a load within its limit has given up.
    QTest::newRow("kept open") << 10000 << ". The file is in use by another program" << 3000;
}

void TestInputFile::aFileHeldWithoutSharingWaitsBriefly()
{
    QFETCH(int, heldMs);
    QFETCH(QString, error);
    QFETCH(int, maxMs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.bmp"));
    QVERIFY(QFile::copy(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")), path));
    const std::string file = path.toUtf8().toStdString();
    Bitmap expected;
    // Has to come before the file is opened below with share mode 0, which would shut out this
    // read as well.
    ReadPictureFile(file, expected);

    // As an editor that opened it for writing and shares it with no one.
    HANDLE held =
        CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    // From here on the thread alone closes the handle; the test must not close it too.
    std::thread holder([held, heldMs] {
        // The 200 ms row sleeps its full time, and the kept-open row 4 s instead of 10, which
        // bounds how long the join below can wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(heldMs, 4000)));
        CloseHandle(held);
    });
    Bitmap picture;
    const TimedLoad load = LoadTimed(file, picture);
    // Joined before the result is checked, since destroying a thread that is still joinable ends
    // the program. It also makes sure the handle is closed before dir removes the file, which
    // Windows would refuse while it is held.
    holder.join();
    VerifyHeldLoad(load, maxMs, error, path, picture, expected);
}

QTEST_APPLESS_MAIN(TestInputFile)
#include "tst_input_file_windows.moc"
