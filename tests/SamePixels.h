#pragma once

// Whether two bitmaps hold the same pixels: size, format and every stored byte.
#include "picture/Bitmap.h"

#include <cstring>

inline bool SamePixels(const vireska::Bitmap& a, const vireska::Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format() ||
        a.StoredWidth() != b.StoredWidth() || a.StoredHeight() != b.StoredHeight())
        return false;
    const std::size_t row = std::size_t(a.StoredWidth()) * std::size_t(a.BytesPerPixel());
    for (int y = 0; y < a.StoredHeight(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), row) != 0)
            return false;
    return true;
}
