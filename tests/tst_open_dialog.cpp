// Where the open dialog starts and what it keeps: the user's pictures folder
// at first, then the file chosen the time before; nothing read from or
// written to Qt's shared settings. The program runs with a home of its own,
// made before the application object, which holds the settings of "another
// Qt program": the list view and earlier folders.
#include "FileDrops.h"
#include "MainWindow.h"
#include "PreviewPane.h"
#include "TestData.h"
#include "UserFolders.h"
#include "WindowParts.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace vireska;

namespace {

QString Home()
{
    return qEnvironmentVariable("HOME");
}

QString EarlierFolder(int i)
{
    return Home() + QStringLiteral("/earlier%1").arg(i);
}

QString SettingsFile()
{
    return Home() + QStringLiteral("/.config/QtProject.conf");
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

// Every file under the home's settings folders.
QStringList SettingsFolderFiles()
{
    QStringList files;
    for (const char* folder : {"/.config", "/.local"}) {
        QDirIterator it(Home() + QLatin1String(folder), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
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
};

void TestOpenDialog::firstOpeningStartsAmongTheUsersPictures_data()
{
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("start");
    QTest::newRow("pictures folder")
        << Home() + QStringLiteral("/Obrazy") << Home() + QStringLiteral("/Obrazy");
    QTest::newRow("no pictures folder") << Home() + QStringLiteral("/Nieobecne") << Home();
}

void TestOpenDialog::firstOpeningStartsAmongTheUsersPictures()
{
    QFETCH(QString, pictures);
    QFETCH(QString, start);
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
    const QStringList filesBefore = SettingsFolderFiles();
    QVERIFY(filesBefore.contains(SettingsFile()));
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
    QFile settings(SettingsFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(settings.readAll(), OtherProgramsSettings());
    QCOMPARE(SettingsFolderFiles(), filesBefore);
}

int main(int argc, char** argv)
{
    // The home, before anything of Qt's reads it.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QDir().mkpath(home.filePath(QStringLiteral(".config")));
    QDir().mkpath(home.filePath(QStringLiteral("Obrazy")));
    for (int i : {1, 2})
        QDir().mkpath(EarlierFolder(i));
    QFile settings(SettingsFile());
    if (!settings.open(QIODevice::WriteOnly) || settings.write(OtherProgramsSettings()) < 0)
        return 2;
    settings.close();
    int result = 0;
    {
        QApplication app(argc, argv);
        TestOpenDialog test;
        result = QTest::qExec(&test, argc, argv);
    }
    // Nothing written on the way out either.
    if (!settings.open(QIODevice::ReadOnly) || settings.readAll() != OtherProgramsSettings()) {
        qWarning("FAIL: QtProject.conf changed when the program ended");
        return 1;
    }
    return result;
}

#include "tst_open_dialog.moc"
