// Vireska: examines the colours of a picture.
#include "kodMainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vireska"));
    vireska::TMainForm MainForm;
    MainForm.show();
    return QApplication::exec();
}
