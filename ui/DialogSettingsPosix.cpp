#include "ui/DialogSettings.h"

#include <QSettings>

namespace vireska {

struct DialogSettingsGuard::Saved {};

// Qt's file dialog keeps its state in the user's QtProject.conf (read when
// it is made, written when it goes) and reads the system's too. Both are
// pointed at a folder that cannot exist, below a device file: nothing is
// read, no write can succeed, and no other file is touched.
DialogSettingsGuard::DialogSettingsGuard()
{
    static const bool redirected = [] {
        const QString nowhere = QStringLiteral("/dev/null");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, nowhere);
        return true;
    }();
    (void)redirected;
}

DialogSettingsGuard::~DialogSettingsGuard() = default;

} // namespace vireska
