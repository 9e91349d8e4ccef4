#pragma once

#include <QFont>

namespace vireska {

// The program's default font: an 8-point sans-serif face at 96 dpi (11
// pixels), the size the window's fixed layout was designed for, in a face
// whose widest read-out line fits the read-out boxes. Chosen once, by the
// first call, from the fonts installed then.
QFont DefaultFont();

} // namespace vireska
