#pragma once

#include <QFont>

namespace vireska {

// The program's default font: an 8-point sans-serif face at 96 dpi (11
// pixels), the size the window's fixed layout was designed for.
QFont DefaultFont();

} // namespace vireska
