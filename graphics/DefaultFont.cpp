#include "DefaultFont.h"

namespace vireska {

QFont DefaultFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

} // namespace vireska
