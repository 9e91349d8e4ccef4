// Where the open dialog starts and what it keeps: the user's pictures folder
// at first, then the file chosen the time before; nothing read from or
// written to Qt's shared settings (QtSettingsStore.h: a file on Linux, the
// registry on Windows). The program runs with folders of its own, made
// before the application object, and Qt's settings hold those of "another
// Qt program": the list view and earlier folders.
#include "QtSettingsStore.h"
#include "app/MainWindow.h"
#include "tests/FileDrops.h"
#include "tests/TestData.h"
#include "tests/UserFolders.h"
#include "tests/WindowParts.h"
#include "ui/PreviewPane.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace vireska;

namespace {

// The test's own folder: the home on Linux.
QString Home()
{
    return qEnvironmentVariable("VIRESKA_TEST_ROOT");
}

QString EarlierFolder(int i)
{
    return Home() + QStringLiteral("/earlier%1").arg(i);
}

// What another Qt program's file dialog left behind.
QByteArray OtherProgramsSettings()
{
    const QByteArray a = QUrl::fromLocalFile(EarlierFolder(1)).toEncoded();
    const QByteArray b = QUrl::fromLocalFile(EarlierFolder(2)).toEncoded();
    return "[FileDialog]\nhistory=" + a + ", " + b + "\nlastVisited=" + b +
           "\nqtVersion=6.4.2\nshortcuts=file:, " + a + ", " + b +
           "\nsidebarWidth=300\nviewMode=List\n";
}

// Opens the window's dialog and runs `inDialog` on it once it is up.
void WithDialog(MainWindow& window, const std::function<void(QFileDialog*)>& inDialog)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ran = true;
        if (!dialog)
            return;
        inDialog(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    OpenActionOf(window)->trigger();
    QVERIFY(ran);
}

} // namespace

class TestOpenDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstOpeningStartsAmongTheUsersPictures_data();
    void firstOpeningStartsAmongTheUsersPictures();
    void laterOpeningsStartAtTheFileChosenBefore();
    void dialogKeepsNothingBetweenRuns();
    void otherProgramsSettingsOutlastTheDialog_data();
    void otherProgramsSettingsOutlastTheDialog();
};

void TestOpenDialog::firstOpeningStartsAmongTheUsersPictures_data()
{
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("start");
    if constexpr (kPicturesFolderCanBeNamed) {
        QTest::newRow("pictures folder")
            << Home() + QStringLiteral("/Obrazy") << Home() + QStringLiteral("/Obrazy");
        QTest::newRow("no pictures folder") << Home() + QStringLiteral("/Nieobecne") << Home();
    } else {
        QTest::newRow("the shell's pictures folder")
            << QString() << QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }
}

void TestOpenDialog::firstOpeningStartsAmongTheUsersPictures()
{
    QFETCH(QString, pictures);
    QFETCH(QString, start);
    if (!pictures.isEmpty())
        QVERIFY(NamePicturesFolder(Home() + QStringLiteral("/.config"), pictures));
    MainWindow window;
    QString directory;
    WithDialog(window,
               [&](QFileDialog* dialog) { directory = dialog->directory().absolutePath(); });
    QCOMPARE(directory, start);
}

void TestOpenDialog::laterOpeningsStartAtTheFileChosenBefore()
{
    QTemporaryDir third;
    const QString photo = third.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(QFile::copy(TestData(QStringLiteral("jpeg/testorig.jpg")), photo));
    QVERIFY(QFile::copy(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")),
                        third.filePath(QStringLiteral("other.bmp"))));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WithDialog(window, [&](QFileDialog* dialog) {
        dialog->selectFile(photo);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QVERIFY(window.SourceBitmap);
    QCOMPARE(window.SourceBitmap->Width(), 227);

    // Where it was left, the file selected and previewed; a drop from
    // elsewhere and a cancelled opening leave it so.
    for (const char* before : {"the file chosen", "a drop", "a cancel"}) {
        if (QByteArray(before) == "a drop")
            QVERIFY(Drop(&window, UriList({TestData(QStringLiteral("bmpsuite/g/pal8.bmp"))})));
        QString directory;
        QStringList selected;
        QString previewed;
        WithDialog(window, [&](QFileDialog* dialog) {
            directory = dialog->directory().absolutePath();
            selected = dialog->selectedFiles();
            auto* pane = dialog->findChild<PreviewPane*>();
            QVERIFY(pane);
            QTRY_VERIFY(!pane->pixmap().isNull());
            previewed = pane->pixmap().isNull() ? QString() : photo;
        });
        QVERIFY2(directory == third.path(), before);
        QVERIFY2(selected == QStringList{photo}, before);
        QVERIFY2(previewed == photo, before);
    }
}

void TestOpenDialog::dialogKeepsNothingBetweenRuns()
{
    const QStringList filesBefore = SettingsFolderFiles(Home());
    QCOMPARE(ReadQtSettings(Home()), OtherProgramsSettings());
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (bool open : {false, true}) {
            WithDialog(window, [&](QFileDialog* dialog) {
                QCOMPARE(dialog->viewMode(), QFileDialog::Detail);
                for (int i : {1, 2}) {
                    const QUrl earlier = QUrl::fromLocalFile(EarlierFolder(i));
                    QVERIFY(!dialog->sidebarUrls().contains(earlier));
                    QVERIFY(!dialog->history().contains(EarlierFolder(i)));
                }
                if (open) {
                    dialog->selectFile(TestData(QStringLiteral("bmpsuite/g/rgb24.bmp")));
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
        }
        QVERIFY(window.SourceBitmap);
        QCOMPARE(window.SourceBitmap->Width(), 127);
    }
    QCOMPARE(ReadQtSettings(Home()), OtherProgramsSettings());
    QCOMPARE(SettingsFolderFiles(Home()), filesBefore);
}

void TestOpenDialog::otherProgramsSettingsOutlastTheDialog_data()
{
    QTest::addColumn<bool>("settingsBefore");  // Qt's, as another program left them
    QTest::addColumn<bool>("writerMeanwhile"); // another program, while the dialog is open
    QTest::newRow("Qt's settings there, another program writes") << true << true;
    QTest::newRow("no Qt settings, another program writes") << false << true;
    QTest::newRow("no Qt settings, nobody else writes") << false << false;
}

void TestOpenDialog::otherProgramsSettingsOutlastTheDialog()
{
    QFETCH(bool, settingsBefore);
    QFETCH(bool, writerMeanwhile);
    const QString designer = QStringLiteral("Designer"), key = QStringLiteral("geometry");
    const QString written = QStringLiteral("written while the dialog was open");
    if (!settingsBefore)
        QVERIFY(RemoveQtSettings(Home()));
    // Read only where they are: on Windows a QSettings makes its key.
    const QByteArray before = settingsBefore ? ReadQtSettings(Home()) : QByteArray();
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WithDialog(window, [&](QFileDialog*) {
            if (writerMeanwhile)
                QVERIFY(WriteOtherProgramsEntry(Home(), designer, key, written));
        });
    }
    const bool anySettings = QtSettingsExist(Home());
    const QByteArray after = ReadQtSettings(Home());
    const QString kept = ReadOtherProgramsEntry(Home(), designer, key);
    // Back as the other tests and the end of the run expect them.
    QVERIFY(RemoveQtSettings(Home()) && WriteQtSettings(Home(), OtherProgramsSettings()));
    QCOMPARE(after, before);
    QCOMPARE(kept, writerMeanwhile ? written : QString());
    // Nothing the dialog made is left behind, where nobody else wrote.
    QCOMPARE(anySettings, settingsBefore || writerMeanwhile);
}

int main(int argc, char** argv)
{
    // The test's folders and Qt's settings, before anything of Qt's reads them.
    QTemporaryDir home;
    qputenv("VIRESKA_TEST_ROOT", home.path().toUtf8());
    if (!UseTestHome(home.path()))
        return 2;
    QDir().mkpath(home.filePath(QStringLiteral("Obrazy")));
    for (int i : {1, 2})
        QDir().mkpath(EarlierFolder(i));
    if (!WriteQtSettings(Home(), OtherProgramsSettings()))
        return 2;
    int result = 0;
    {
        QApplication app(argc, argv);
        TestOpenDialog test;
        result = QTest::qExec(&test, argc, argv);
    }
    // Nothing written on the way out either.
    if (ReadQtSettings(Home()) != OtherProgramsSettings()) {
        qWarning("FAIL: Qt's settings changed when the program ended");
        return 1;
    }
    return result;
}

#include "tst_open_dialog.moc"
