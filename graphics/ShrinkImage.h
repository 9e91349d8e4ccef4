#pragma once

#include <QImage>

namespace vireska {

// `image` made small enough to fit a square of `side` pixels, its aspect
// kept, each pixel the average of the area it covers; as it is when it fits
// already. RGB888, BGR888, RGB32 and premultiplied ARGB32 images keep their
// format; others come out as premultiplied ARGB32.
//
// Done here on the calling thread, where QImage::scaled and large
// conversions hand parts to Qt's global thread pool and wait for them: when
// a pool thread cannot start (a thread limit), that wait never ends, and the
// application then waits for the pool when it ends.
QImage ShrinkToFit(const QImage& image, int side);

// The largest image (in pixels) Qt converts between formats on the calling
// thread alone; from this size on it splits the work over its pool.
inline constexpr qsizetype kQtConvertsAloneBelow = qsizetype(2) << 16;

} // namespace vireska
