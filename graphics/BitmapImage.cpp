#include "graphics/BitmapImage.h"

namespace vireska {

namespace {

// For a const bitmap, QImage's const-data constructor makes a read-only view.
template <class B> QImage Wrap(B& bitmap)
{
    if (bitmap.StoredWidth() == 0 || bitmap.StoredHeight() == 0)
        return {};
    return QImage(
        bitmap.ScanLine(0), bitmap.StoredWidth(), bitmap.StoredHeight(), bitmap.BytesPerLine(),
        bitmap.Format() == PixelFormat::Bgr24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
}

} // namespace

QImage ImageOf(Bitmap& bitmap)
{
    return Wrap(bitmap);
}

QImage ImageOf(const Bitmap& bitmap)
{
    return Wrap(bitmap);
}

} // namespace vireska
