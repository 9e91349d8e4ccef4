// Vireska: examines the colours of a picture.
#include "Application.h"
#include "MainWindow.h"
#include "WholeScaleFactors.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    vireska::UseWholeScaleFactors();
    vireska::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vireska"));
    // The desktop entry's icon, in every size it is drawn at.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/vireska.png").arg(size));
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
