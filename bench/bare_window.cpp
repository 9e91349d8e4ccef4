// The yardstick for start-up: a bare Qt main window with the same menu and
// status bar as Vireska's, and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.menuBar()->addMenu(QStringLiteral("&Obraz"))->addAction(QStringLiteral("&Otwórz"));
    window.menuBar()->addAction(QStringLiteral("&Pomoc"));
    window.statusBar();
    window.resize(673, 366);
    window.show();
    return QApplication::exec();
}
