// Vireska: examines the colours of a picture.
#include "app/MainWindow.h"
#include "ui/Application.h"
#include "ui/WholeScaleFactors.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

int main(int argc, char** argv)
{
    vireska::UseWholeScaleFactors();
    vireska::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vireska"));
    // The desktop entry's icon, in the sizes the resources hold for a window.
    // Added as pixmaps: a file name would have Qt look for an icon engine
    // plugin first, which costs start-up more than decoding three small PNGs.
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/icons")).entryList())
        icon.addPixmap(QPixmap(QStringLiteral(":/icons/%1/vireska.png").arg(size)));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Vireska"));
    // The interface is Polish, Qt's own dialogs and buttons too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    vireska::MainWindow window;
    window.show();
    return QApplication::exec();
}
