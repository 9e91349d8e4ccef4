#include "DefaultFont.h"

namespace vireska {

QFont DefaultFont()
{
    // The condensed face keeps the widest read-out line ("G-śr: 255", 46
    // pixels) inside the 50 pixels its box leaves it; the plain face needs 51.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

} // namespace vireska
