/*
 * Shows a modal message box, or passes the call unchanged to the installed hook and returns its
 * result.
 */
#include "MessageBox.h"

#include <QMessageBox>

namespace vireska {

namespace {

MessageBoxHook& Hook()
{
    // Created on first use, so the hook can be set even during static initialisation.
    static MessageBoxHook hook;
    return hook;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    Hook() = std::move(hook);
}

int MessageBoxA(QWidget* owner, const QString& text, const QString& caption, unsigned flags)
{
    if (Hook())
        return Hook()(owner, text, caption, flags);
    // The error icon wins when both flags are set.
    QMessageBox box(flags & MB_ICONERROR         ? QMessageBox::Critical
                    : flags & MB_ICONINFORMATION ? QMessageBox::Information
                                                 : QMessageBox::NoIcon,
                    caption, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::Ok, owner);
    box.exec();
    return IDOK;
}

} // namespace vireska
