#pragma once

#include <QFont>

namespace vireska {

// The program's default font: an 8-point sans-serif face at 96 dpi (11
// pixels), the size the window's fixed layout was designed for, in a face
// whose widest read-out line fits the read-out boxes. Chosen once, by the
// first call, from the fonts installed then.
QFont DefaultFont();

// The pixels a read-out box leaves its texts: from their left edge, 50
// pixels in from the box's right side, up to its outline.
constexpr int kReadoutTextRoom = 49;

// Whether every read-out line, at its widest, fits kReadoutTextRoom.
bool FitsReadout(const QFont& font);

} // namespace vireska
