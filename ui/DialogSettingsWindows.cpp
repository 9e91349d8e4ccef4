#include "DialogSettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace vireska {

// Qt's file dialog keeps its state in the registry (HKEY_CURRENT_USER\Software
// \QtProject), which no path redirects: its settings are made ini files
// instead, in a folder that cannot exist, below the program's own file.
// Nothing is read, no write can succeed, nothing else is touched.
void KeepNoDialogSettings()
{
    static const bool redirected = [] {
        const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/no-settings");
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, nowhere);
        return true;
    }();
    (void)redirected;
}

} // namespace vireska
