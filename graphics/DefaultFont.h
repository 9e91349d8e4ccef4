#pragma once

#include <QFont>

namespace vireska {

// The program's default font: an 8-point sans-serif face at 96 dpi (11
// pixels), the size the window's fixed layout was designed for, in a face
// whose widest read-out line fits the read-out boxes. Chosen once, by the
// first call, from the fonts installed then.
QFont DefaultFont();

// Where a read-out box's texts start, in from the box's right side, and the
// pixels that leaves them up to its outline.
constexpr int kReadoutTextInset = 50;
constexpr int kReadoutTextRoom = kReadoutTextInset - 1;

// Whether every read-out line, at its widest, fits kReadoutTextRoom.
bool FitsReadout(const QFont& font);

} // namespace vireska
