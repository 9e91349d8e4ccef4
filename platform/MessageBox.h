#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vireska {

// Flags as the classic platform spells them.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;

// A modal message box owned by `owner` with one OK button; returns when the
// user closes it. Line breaks may be CR LF.
int MessageBoxA(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// Replaces the box with `hook` (tests capture boxes instead of showing them);
// an empty function restores the real box.
using MessageBoxHook =
    std::function<int(QWidget* owner, const QString& text, const QString& caption, unsigned flags)>;
void SetMessageBoxHook(MessageBoxHook hook);

} // namespace vireska
