// The open dialog in the real window under X: walking a folder of large
// photos, baseline and progressive, with the Down key, every key press moves
// the selection at once and every photo's preview comes. Run by
// e2e/run_dialog_keys.sh, which starts the X server and gives the folder;
// the times it prints are what bench/dialog_previews.sh sums up.
#include "app/MainWindow.h"
#include "tests/UserFolders.h"
#include "tests/WindowParts.h"
#include "ui/PreviewPane.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

using namespace vireska;

namespace {

// Whether the dialog blocks, not how fast it is: far above the 13-24 ms a
// key takes here, far below the seconds a preview made on the GUI thread
// held the selection.
constexpr qint64 kBlockedMs = 500;

// Restarts a timer when a Down key reaches the program.
class KeyArrival : public QObject {
public:
    explicit KeyArrival(QElapsedTimer& timer) : timer_(timer) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !counted_) {
            timer_.restart();
            counted_ = true; // once a key: the event passes several receivers
        }
        return false;
    }
    void Next() { counted_ = false; }

private:
    QElapsedTimer& timer_;
    bool counted_ = false;
};

} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downKeyMovesAtOnceWhilePreviewing();
};

void TestDialogKeys::downKeyMovesAtOnceWhilePreviewing()
{
    const QString folder = qEnvironmentVariable("VIRESKA_PHOTO_FOLDER");
    QVERIFY2(!folder.isEmpty(), "VIRESKA_PHOTO_FOLDER is not set");
    const int photos = int(QDir(folder).entryList({QStringLiteral("*.jpg")}).size());
    QVERIFY(photos >= 4);
    // The dialog starts in the user's pictures folder: the photos.
    QTemporaryDir config;
    QVERIFY(NamePicturesFolder(config.path(), folder));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    std::vector<qint64> latencies;
    std::vector<qint64> previewTimes;
    QString selected;
    QString previewed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // However this ends, the dialog closes and the test goes on.
        struct Closer {
            QDialog* dialog;
            ~Closer() { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); }
        } closer{dialog};
        // The list of files, in whichever view the dialog shows.
        QAbstractItemView* list = nullptr;
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            if (view->isVisible() && (view->objectName() == QLatin1String("listView") ||
                                      view->objectName() == QLatin1String("treeView")))
                list = view;
        auto* pane = dialog->findChild<PreviewPane*>();
        QVERIFY(list && pane);
        connect(pane, &PreviewPane::PreviewShown, [&](const QString& path) { previewed = path; });
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), photos);
        dialog->activateWindow();
        QTRY_VERIFY(dialog->isActiveWindow());
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // The model keeps the files in the order it found them; the view
        // sorts them by name: photo1.jpg first.
        auto name = [list] { return list->currentIndex().data().toString(); };
        const QModelIndexList first =
            list->model()->match(list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole,
                                 QStringLiteral("photo1.jpg"), 1, Qt::MatchExactly);
        QVERIFY(!first.isEmpty());
        list->setCurrentIndex(first.first());
        QTRY_COMPARE(name(), QStringLiteral("photo1.jpg"));
        // Times run from the key's arrival in the program, not from
        // xdotool's start.
        QElapsedTimer sent;
        KeyArrival arrival(sent);
        qApp->installEventFilter(&arrival);
        int moves = 0;
        connect(dialog, &QFileDialog::currentChanged, [&](const QString& path) {
            latencies.push_back(sent.elapsed());
            selected = path;
            ++moves;
        });
        connect(pane, &PreviewPane::PreviewShown, [&](const QString& path) {
            if (path == selected && !selected.isEmpty())
                previewTimes.push_back(sent.elapsed());
        });
        QTRY_VERIFY(!previewed.isEmpty()); // photo1.jpg's, before the first key
        for (int step = 1; step < photos; ++step) {
            sent.start();
            arrival.Next();
            // A real key press, from outside, as the keyboard gives it.
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QStringLiteral("Down")});
            QTRY_COMPARE_WITH_TIMEOUT(moves, step, 5000);
            QCOMPARE(name(), QStringLiteral("photo%1.jpg").arg(step + 1));
            // Each photo's own preview comes before the next key.
            QTRY_COMPARE_WITH_TIMEOUT(int(previewTimes.size()), step, 10000);
            QCOMPARE(previewed, selected);
        }
    });
    OpenActionOf(window)->trigger();
    QCOMPARE(int(latencies.size()), photos - 1);
    QCOMPARE(int(previewTimes.size()), photos - 1);
    for (std::size_t i = 0; i < latencies.size(); ++i) {
        qInfo("Down key %zu: the selection moved after %lld ms, the preview shown after %lld ms",
              i + 1, latencies[i], previewTimes[i]);
        QVERIFY2(latencies[i] <= kBlockedMs, qPrintable(QString::number(latencies[i])));
    }
}

QTEST_MAIN(TestDialogKeys)
#include "tst_dialog_keys.moc"
