#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace vireska {

// A modal message box owned by `owner`, with an icon and one OK button,
// showing `text` as plain text; returns when the user closes it. Line breaks
// may be CR LF.
void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                 const QString& text);

// Replaces the box with `hook` (tests capture boxes instead of showing them);
// an empty function restores the real box.
using MessageHook = std::function<void(QWidget* owner, QMessageBox::Icon icon,
                                       const QString& caption, const QString& text)>;
void SetMessageHook(MessageHook hook);

} // namespace vireska
