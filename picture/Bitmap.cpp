/*
 * Gives a bitmap its memory and checked access to its pixels. Both ways of setting a size share
 * one routine, which checks the size, allocates, and only then changes the bitmap; they differ in
 * whether the stored pixels are cleared afterwards.
 */
#include "picture/Bitmap.h"

#include "picture/PictureError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vireska {

namespace {

// Rows start on 32-byte boundaries: libjpeg-turbo then writes decoded rows
// with streaming stores, which skip the cache for pictures that don't fit in it.
constexpr std::ptrdiff_t kRowAlign = 32;

} // namespace

void CheckPictureSize(std::int64_t width, std::int64_t height)
{
    // The sides are tested before the product is formed, which keeps it far from overflowing. Both
    // limits matter: 20000 x 20000 passes the side limit but has 400,000,000 pixels, over the
    // 268,435,456 allowed.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels)
        throw PictureError("Picture size " + std::to_string(width) + " x " +
                           std::to_string(height) + " is too large (at most " +
                           std::to_string(kMaxSide) + " pixels a side and " +
                           std::to_string(kMaxPixels) + " pixels in all)");
}

Bitmap::Bitmap(PixelFormat format, int storageLimitW, int storageLimitH)
    : format_(format), limitW_(storageLimitW), limitH_(storageLimitH)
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
    if (width == width_ && height == height_)
        return;
    CheckPictureSize(width, height);
    const int storedW = std::min(width, limitW_);
    const int storedH = std::min(height, limitH_);
    // Rounds a row up to the alignment: 10 pixels of 3 bytes take 30 bytes and get 32, while 11
    // take 33 and get 64.
    const std::ptrdiff_t stride =
        (std::ptrdiff_t(storedW) * BytesPerPixel() + kRowAlign - 1) & ~(kRowAlign - 1);
    const std::size_t bytes = std::size_t(stride) * std::size_t(storedH);
    PictureMemory data;
    // A picture with no pixels is valid and keeps a null buffer.
    if (bytes > 0) {
        data = AllocatePictureMemory(bytes);
        if (!data)
            throw PictureError("Out of memory for a picture of " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels");
    }
    // No member has changed before this point, so a refused size or failed allocation leaves the
    // old picture intact.
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    storedW_ = storedW;
    storedH_ = storedH;
    stride_ = stride;
    if (clear)
        ClearToBlack();
}

Color Bitmap::Pixel(int x, int y) const
{
    // Tested against the stored size: a pixel within the width but past the storage limit throws
    // too.
    if (x < 0 || y < 0 || x >= storedW_ || y >= storedH_)
        throw PictureError("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") lies outside the bitmap");
    const std::uint8_t* p = ScanLine(y);
    if (format_ == PixelFormat::Bgr24) {
        p += 3 * x;
        return {p[2], p[1], p[0]};
    }
    return FromRgb32(reinterpret_cast<const std::uint32_t*>(p)[x]);
}

void Bitmap::ClearToBlack()
{
    for (int y = 0; y < storedH_; ++y)
        Store(y, 0, storedW_, Color{});
}

} // namespace vireska
