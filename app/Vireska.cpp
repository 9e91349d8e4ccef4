// Vireska: examines the colours of a picture.
#include "Application.h"
#include "kodMainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    vireska::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vireska"));
    // The interface is Polish, the platform's own dialogs and buttons too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    vireska::TMainForm MainForm;
    MainForm.show();
    return QApplication::exec();
}
