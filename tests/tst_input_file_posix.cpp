// Opening files on Linux: special files refused at once, names in any
// encoding, and a file another program holds a lease on.
#include "decoders/PictureFile.h"
#include "picture/Bitmap.h"
#include "tests/LoadOutcome.h"
#include "tests/SamePixels.h"
#include "tests/TestData.h"
#include "tests/TestPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vireska;

namespace {

// Gives the bytes that system calls such as mkfifo and open take for a Qt path, so that the tests
// and the loader name the same file.
std::string Bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

class TestInputFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void fileNamesInAnyEncodingOpen();
    void aLeasedFileWaitsForItsHolderBriefly_data();
    void aLeasedFileWaitsForItsHolderBriefly();
};

void TestInputFile::specialFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("FIFO named .jpg") << "fifo"
                                     << "x.jpg";
    QTest::newRow("FIFO named .bmp") << "fifo"
                                     << "x.bmp";
    // /dev/zero opens without trouble and gives bytes without end, so neither a failed open nor
    // the end of the file would stop a load that went by the name alone.
    QTest::newRow("/dev/zero through a link named .bmp") << "zero"
                                                         << "zero.bmp";
    QTest::newRow("/dev/zero through a link named .jpg") << "zero"
                                                         << "zero.jpg";
    QTest::newRow("socket named .jpg") << "socket"
                                       << "s.jpg";
}

void TestInputFile::specialFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const std::string path = Bytes(dir.filePath(name));
    // Opening a FIFO to read normally waits until something opens it to write. Nothing here does,
    // so a plain open would hang.
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(path.c_str(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(symlink("/dev/zero", path.c_str()), 0);
    } else {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(s >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, to leave room for the closing zero: where sun_path has 108 bytes, a path
        // may have 107. The address starts zeroed, so copying the path without its zero is enough.
        QVERIFY(path.size() < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size());
        QCOMPARE(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The name that bind made stays in the folder after the socket is closed, so the load
        // still meets a socket file.
        close(s);
    }
    const std::optional<std::string> message = LoadMessageUnlessBlocked(path);
    if (!message) {
        // O_NONBLOCK keeps the test itself from waiting: with no reader on the FIFO the open fails
        // at once. This has to come before QFAIL, which returns from the test.
        close(open(path.c_str(), O_WRONLY | O_NONBLOCK)); // lets a waiting FIFO reader go
        QFAIL("opening blocked");
    }
    const std::string text = *message;
    QVERIFY2(text.starts_with("Cannot open file \"" + path + "\""), text.c_str());
}

void TestInputFile::fileNamesInAnyEncodingOpen()
{
    QTemporaryDir dir;
    // Kept as bytes, since a QString cannot carry the second name. Both names are split after
    // their hex escapes because such an escape takes in every hex digit that follows: unsplit,
    // \x99 would swallow the c of "cie".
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

void TestInputFile::aLeasedFileWaitsForItsHolderBriefly_data()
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
    // The name stands for a regular file when the load begins and for a FIFO once the lease is
    // gone, so a check made only before the wait would miss the change.
    QTest::newRow("puts a FIFO in the file's place") << "fifo"
                                                     << ". Not a regular file" << 3000;
}

// A forked child plays the other program: it takes the lease, reports through a pipe, waits for
// SIGIO and then acts as the row says, while the parent times its own load.
void TestInputFile::aLeasedFileWaitsForItsHolderBriefly()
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
    // In the same folder as the picture, so that rename can put it in the picture's place in one
    // step.
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    Bitmap expected;
    // Read while there is no lease yet: this gives the picture to compare with, without any
    // waiting.
    ReadPictureFile(file, expected);

    int ready[2];
    QCOMPARE(pipe(ready), 0);
    sigset_t sigio;
    sigemptyset(&sigio);
    sigaddset(&sigio, SIGIO);
    sigset_t before;
    // Blocked before the fork, so a SIGIO that comes before sigtimedwait stays pending for it.
    // Unblocked, the signal would end the child by default.
    pthread_sigmask(SIG_BLOCK, &sigio, &before); // the holder inherits it blocked
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(file.c_str(), O_RDWR);
        // Without a lease the child sends 'n' and exits without waiting, and the parent's check of
        // the byte fails the test.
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
                // Given up only after the rename, so whoever opens the name next finds the FIFO.
                // The lease belongs to the open file, which fd still reaches after its name is
                // gone.
                fcntl(fd, F_SETLEASE, F_UNLCK);
            }
            const timespec rest{5, 0};
            nanosleep(&rest, nullptr); // keeps a kept lease until the reader gave up
        }
        // Leaves without running destructors or exit handlers: the child has a copy of dir, whose
        // destructor would delete the folder the parent still uses.
        _exit(0);
    }
    // Done before the checks below, as a failing one returns from the test and would leave SIGIO
    // blocked.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    QVERIFY(pid > 0);
    char leased = 0;
    // Waits for the child's byte, so the load cannot start before the lease is in place.
    QCOMPARE(read(ready[0], &leased, 1), ssize_t(1));
    close(ready[0]);
    close(ready[1]);
    QCOMPARE(leased, 'y');

    Bitmap picture;
    const TimedLoad load = LoadTimed(file, picture);
    // The holder may still be resting for its 5 s, so it is ended and reaped before the result is
    // checked, whatever that result is.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    VerifyHeldLoad(load, maxMs, error, path, picture, expected);
}

QTEST_APPLESS_MAIN(TestInputFile)
#include "tst_input_file_posix.moc"
