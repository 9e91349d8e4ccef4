// Vireska: examines the colours of a picture.
#include "Application.h"
#include "MainWindow.h"
#include "WholeScaleFactors.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    vireska::UseWholeScaleFactors();
    vireska::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vireska"));
    // The interface is Polish, Qt's own dialogs and buttons too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    vireska::MainWindow window;
    window.show();
    return QApplication::exec();
}
