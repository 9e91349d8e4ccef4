#pragma once

#include "picture/Color.h"
#include "picture/PictureMemory.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vireska {

enum class PixelFormat {
    Bgr24, // 3 bytes a pixel: blue, green, red (the working picture)
    Rgb32, // one 0xffRRGGBB word a pixel (what the screen shows without conversion)
};

// Pictures with a side over this, or more pixels than kMaxPixels, are refused
// before anything is allocated.
inline constexpr int kMaxSide = 65500;
inline constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

// How a format stores a colour, given as its 0xffRRGGBB word: the one place
// that knows each format's bytes. Compiled per format, so that drawing loops
// that know their format store without asking again.
template <PixelFormat F>
inline void StorePixels(std::uint8_t* at, std::int64_t count, std::uint32_t word)
{
    if constexpr (F == PixelFormat::Rgb32) {
        auto* p = reinterpret_cast<std::uint32_t*>(at);
        for (std::int64_t i = 0; i < count; ++i)
            p[i] = word;
    } else {
        for (std::int64_t i = 0; i < count; ++i, at += 3) {
            at[0] = std::uint8_t(word);
            at[1] = std::uint8_t(word >> 8);
            at[2] = std::uint8_t(word >> 16);
        }
    }
}

// The same for a format known only when running.
inline void StorePixels(PixelFormat format, std::uint8_t* at, std::int64_t count, Color c)
{
    if (format == PixelFormat::Rgb32)
        StorePixels<PixelFormat::Rgb32>(at, count, ToRgb32(c));
    else
        StorePixels<PixelFormat::Bgr24>(at, count, ToRgb32(c));
}

// Throws unless a picture of this size can be held.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// A raster bitmap, row 0 at the top, with directly addressable rows. A bitmap may be given a
// storage limit: it then keeps its full width and height, but only the pixels inside the limit
// exist; drawing beyond them is clipped away. The picture view uses this so that its cost does not
// depend on the picture's size.
class Bitmap {
public:
    explicit Bitmap(PixelFormat format = PixelFormat::Bgr24, int storageLimitW = kMaxSide,
                    int storageLimitH = kMaxSide);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    PixelFormat Format() const { return format_; }

    // The part of the bitmap that has pixels: min(size, storage limit).
    int StoredWidth() const { return storedW_; }
    int StoredHeight() const { return storedH_; }
    int BytesPerPixel() const { return format_ == PixelFormat::Bgr24 ? 3 : 4; }
    std::ptrdiff_t BytesPerLine() const { return stride_; }

    // Resizes and clears the stored pixels to black. Same size: no-op.
    void SetSize(int width, int height);
    // Resizes without clearing, for a decoder that writes every row itself.
    void SetSizeForOverwrite(int width, int height);

    std::uint8_t* ScanLine(int y) { return data_.get() + y * stride_; }
    const std::uint8_t* ScanLine(int y) const { return data_.get() + y * stride_; }

    // The true colour of a stored pixel; throws outside the stored area.
    Color Pixel(int x, int y) const;
    // Stores a colour in `count` stored pixels of row y from x on (unchecked).
    void Store(int y, std::int64_t x, std::int64_t count, Color c)
    {
        StorePixels(format_, ScanLine(y) + x * BytesPerPixel(), count, c);
    }

private:
    void Resize(int width, int height, bool clear);
    void ClearToBlack();

    PixelFormat format_;
    int limitW_;
    int limitH_;
    int width_ = 0;
    int height_ = 0;
    int storedW_ = 0;
    int storedH_ = 0;
    std::ptrdiff_t stride_ = 0;
    PictureMemory data_;
};

} // namespace vireska
