#include "ui/MessageBox.h"

namespace vireska {

namespace {

MessageHook& Hook()
{
    static MessageHook hook;
    return hook;
}

} // namespace

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                 const QString& text)
{
    if (Hook()) {
        Hook()(owner, icon, caption, text);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    // A file name in the text is shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace vireska
