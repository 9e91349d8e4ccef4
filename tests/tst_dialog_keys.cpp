// The open dialog in the real window under X: walking a folder of large
// photos with the Down key, every key press moves the selection at once,
// while the previews are still being made. Run by e2e/run_dialog_keys.sh,
// which starts the X server and gives the folder.
#include "MainWindow.h"
#include "PreviewPane.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <vector>

using namespace vireska;

namespace {

// Longest a key may take, from its sending to the selection's move; a
// preview made on the GUI thread took over a second here.
constexpr qint64 kKeyBudgetMs = 100;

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
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenDialog.InitialDir = folder;

    std::vector<qint64> latencies;
    int previewsShown = 0;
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
        connect(pane, &PreviewPane::PreviewShown, [&] { ++previewsShown; });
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
        QElapsedTimer sent;
        int moves = 0;
        connect(dialog, &QFileDialog::currentChanged, [&] {
            latencies.push_back(sent.elapsed());
            ++moves;
        });
        for (int step = 1; step < photos; ++step) {
            sent.start();
            // A real key press, from outside, as the keyboard gives it.
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QStringLiteral("Down")});
            QTRY_COMPARE_WITH_TIMEOUT(moves, step, 5000);
            QCOMPARE(name(), QStringLiteral("photo%1.jpg").arg(step + 1));
        }
        QTRY_VERIFY_WITH_TIMEOUT(previewsShown > 0, 10000); // and the previews do come
    });
    window.OpenAction->trigger();
    QCOMPARE(int(latencies.size()), photos - 1);
    for (std::size_t i = 0; i < latencies.size(); ++i) {
        qInfo("Down key %zu: the selection moved after %lld ms", i + 1, latencies[i]);
        QVERIFY2(latencies[i] <= kKeyBudgetMs, qPrintable(QString::number(latencies[i])));
    }
}

QTEST_MAIN(TestDialogKeys)
#include "tst_dialog_keys.moc"
