/*
 * Allocates, resizes and reads the pixel memory of a picture. A bitmap keeps two sizes, the
 * nominal one and the stored one, which is clipped to the limits given at construction; pixel
 * access and image views go by the stored one. Both ways of setting a size run through Resize,
 * which checks, allocates and only then changes the bitmap.
 */
#include "Bitmap.h"

#include "PlatformError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vireska {

namespace {

QImage::Format QtFormat(PixelFormat f)
{
    return f == PixelFormat::Bgr24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// Rows start on 32-byte boundaries: libjpeg-turbo then writes decoded rows
// with streaming stores, which skip the cache for pictures that don't fit in it.
constexpr std::ptrdiff_t kRowAlign = 32;

} // namespace

void CheckPictureSize(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels)
        throw PlatformError("Picture size " + std::to_string(width) + " x " +
                            std::to_string(height) + " is too large (at most " +
                            std::to_string(kMaxSide) + " pixels a side and " +
                            std::to_string(kMaxPixels) + " pixels in all)");
}

Bitmap::Bitmap(PixelFormat format, int storageLimitW, int storageLimitH)
    : format_(format), limitW_(storageLimitW), limitH_(storageLimitH), canvas_(*this)
{
}

void Bitmap::SetSize(int width, int height)
{
    Resize(width, height, true);
}

void Bitmap::SetSizeForOverwrite(int width, int height)
{
    Resize(width, height, false);
}

void Bitmap::Resize(int width, int height, bool clear)
{
    // Setting the current size again keeps the old pixels, even through SetSize, which otherwise
    // clears to black.
    if (width == width_ && height == height_)
        return;
    CheckPictureSize(width, height);
    const int storedW = std::min(width, limitW_);
    const int storedH = std::min(height, limitH_);
    // Rounds the row up to the next multiple of 32 bytes: 10 pixels of 3 bytes take 30, stored as
    // 32; 11 take 33, stored as 64.
    const std::ptrdiff_t stride =
        (std::ptrdiff_t(storedW) * BytesPerPixel() + kRowAlign - 1) & ~(kRowAlign - 1);
    const std::size_t bytes = std::size_t(stride) * std::size_t(storedH);
    // The new memory is held in a local until nothing more can throw, so a failed resize leaves
    // the old picture and sizes intact.
    PictureMemory data;
    if (bytes > 0) {
        data = AllocatePictureMemory(bytes);
        if (!data)
            throw PlatformError("Out of memory for a picture of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels");
    }
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    storedW_ = storedW;
    storedH_ = storedH;
    stride_ = stride;
    if (clear)
        canvas_.Clear(clBlack);
}

Color Bitmap::Pixel(int x, int y) const
{
    // The bounds are the stored ones: a pixel within the nominal size but beyond the storage limit
    // throws too.
    if (x < 0 || y < 0 || x >= storedW_ || y >= storedH_)
        throw PlatformError("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") lies outside the bitmap");
    const std::uint8_t* p = ScanLine(y);
    if (format_ == PixelFormat::Bgr24) {
        p += 3 * x;
        return {p[2], p[1], p[0]};
    }
    return FromRgb32(reinterpret_cast<const std::uint32_t*>(p)[x]);
}

QImage Bitmap::ImageView()
{
    if (!data_)
        return {};
    // The image wraps this memory without copying it, so it must not be used after a resize has
    // replaced the memory.
    return QImage(data_.get(), storedW_, storedH_, stride_, QtFormat(format_));
}

QImage Bitmap::ImageView() const
{
    if (!data_)
        return {};
    // The pointer to const makes the image read-only: Qt copies the pixels before any write
    // through it.
    return QImage(static_cast<const uchar*>(data_.get()), storedW_, storedH_, stride_,
                  QtFormat(format_));
}

} // namespace vireska
