#pragma once

#include "picture/Bitmap.h"

#include <QImage>

namespace vireska {

// A QImage over a bitmap's stored pixels, without a copy; valid until the
// bitmap is resized. Null for a bitmap with no pixels.
QImage ImageOf(Bitmap& bitmap);
QImage ImageOf(const Bitmap& bitmap);

} // namespace vireska
