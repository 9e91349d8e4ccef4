#include "graphics/Canvas.h"

#include "picture/Bitmap.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace vireska {

namespace {

__extension__ using Int128 = __int128;

struct RowSpan {
    std::int64_t left = 1; // offsets from the box's left edge; empty when left > right
    std::int64_t right = 0;
    bool Empty() const { return left > right; }
};

// The pixels of row j of a w x h box whose centres lie inside the inscribed
// ellipse: ((2x+1-w)/w)^2 + ((2j+1-h)/h)^2 <= 1.
RowSpan EllipseRow(std::int64_t w, std::int64_t h, std::int64_t j)
{
    if (j < 0 || j >= h)
        return {};
    const std::int64_t t = 2 * j + 1 - h;
    const double reach = double(w) * std::sqrt(double(h - t) * double(h + t)) / double(h);
    std::int64_t u = std::int64_t(reach);
    if ((u + w + 1) & 1) // u = 2x+1-w has the parity of w+1
        --u;
    if (w < (1 << 20) && h < (1 << 20)) {
        // Settle the rounding of the floating-point estimate exactly.
        const Int128 bound = Int128(w) * w * ((h - t) * (h + t));
        auto inside = [&](std::int64_t v) { return Int128(v) * v * h * h <= bound; };
        while (inside(u + 2))
            u += 2;
        while (u >= 0 && !inside(u))
            u -= 2;
    }
    if (u < 0)
        return {};
    return {(w - 1 - u) / 2, (w - 1 + u) / 2};
}

} // namespace

// Bresenham's walk along a line's major axis, one pixel a step: the minor
// coordinate at step `at` is the nearest to at * minorLength / majorLength,
// halves rounded away from the start.
class LineWalk {
public:
    LineWalk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
        : xMajor(Distance(x0, x1) >= Distance(y0, y1)),
          majorLength(xMajor ? Distance(x0, x1) : Distance(y0, y1)),
          minorLength(xMajor ? Distance(y0, y1) : Distance(x0, x1)), majorStart(xMajor ? x0 : y0),
          minorStart(xMajor ? y0 : x0), majorSign((xMajor ? x1 > x0 : y1 > y0) ? 1 : -1),
          minorSign(minorLength == 0 ? 0 : ((xMajor ? y1 > y0 : x1 > x0) ? 1 : -1))
    {
    }

    // Limits the walk to the steps whose pixels lie on an area mLimit along
    // the major axis and nLimit along the minor one; false when none do.
    bool Clip(std::int64_t mLimit, std::int64_t nLimit)
    {
        at = 0;
        end = majorLength;
        if (majorSign > 0) {
            at = std::max(at, -majorStart);
            end = std::min(end, mLimit - majorStart);
        } else {
            at = std::max(at, majorStart - (mLimit - 1));
            end = std::min(end, majorStart + 1);
        }
        if (at >= end)
            return false;
        // Starting mid-line needs the error term at step i.
        minorMoves = 0;
        error = majorLength;
        if (at > 0) {
            const Int128 num = Int128(2) * at * minorLength + majorLength;
            minorMoves = std::int64_t(num / (2 * majorLength));
            error = std::int64_t(num % (2 * majorLength));
        }
        // The minor coordinate only moves one way: skip the steps before it
        // reaches the area, stop once it has left it.
        while (at < end && (N() < 0 || N() >= nLimit)) {
            if ((minorSign >= 0 && N() >= nLimit) || (minorSign <= 0 && N() < 0))
                return false;
            Step();
        }
        // Steps left before the minor coordinate leaves the area.
        minorLeft = minorSign > 0 ? nLimit - 1 - N() : minorSign < 0 ? N() : end;
        return at < end;
    }

    // One step on; true when the minor coordinate moved too.
    bool Step()
    {
        ++at;
        error += 2 * minorLength;
        if (error < 2 * majorLength)
            return false;
        error -= 2 * majorLength;
        ++minorMoves;
        return true;
    }

    // Steps until the minor coordinate next moves.
    std::int64_t UntilMinorStep() const
    {
        return minorLength == 0
                   ? end - at
                   : (2 * majorLength - error + 2 * minorLength - 1) / (2 * minorLength);
    }

    std::int64_t M() const { return majorStart + majorSign * at; }
    std::int64_t N() const { return minorStart + minorSign * minorMoves; }

    const bool xMajor;
    const std::int64_t majorLength, minorLength; // pixels along each axis
    const std::int64_t majorStart, minorStart;
    const int majorSign, minorSign; // the way each coordinate moves
    std::int64_t at = 0, end = 0;   // the step reached, and the one the walk stops at
    std::int64_t minorMoves = 0;    // how often the minor coordinate moved so far
    std::int64_t error = 0; // 2 * at * minorLength + majorLength, less 2 * majorLength a minor move
    std::int64_t minorLeft = 0; // minor moves left before it leaves the area

private:
    static std::int64_t Distance(std::int64_t a, std::int64_t b) { return b > a ? b - a : a - b; }
};

namespace {

void Normalize(std::int64_t& a, std::int64_t& b)
{
    if (b < a)
        std::swap(a, b);
}

} // namespace

CanvasCache::CanvasCache(const QFont& font) : font_(font)
{
    // Drawing is aliased, text too: every pixel is the pen's, the fill's or
    // the text's colour.
    font_.setStyleStrategy(QFont::NoAntialias);
}

void CanvasCache::Reshape(std::int64_t w, std::int64_t h)
{
    ellipseRows_.resize(std::size_t(h));
    for (std::int64_t j = 0; j < h; ++j)
        ellipseRows_[std::size_t(j)] = EllipseSegments(w, h, j);
    ellipseW_ = w;
    ellipseH_ = h;
}

const CanvasCache::RenderedText& CanvasCache::Text(const QString& text)
{
    for (const RenderedText& r : texts_)
        if (r.text == text)
            return r;
    // Qt lays out and rasterises the text once; later calls only copy its ink.
    const QFontMetrics metrics(font_);
    RenderedText r{text, metrics.horizontalAdvance(text), metrics.height(), {}};
    if (r.width > 0 && r.height > 0) {
        QImage mask(r.width, r.height, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setFont(font_);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(0, metrics.ascent()), text);
        painter.end();
        r.ink.resize(std::size_t(r.width) * std::size_t(r.height));
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                r.ink[std::size_t(y) * std::size_t(r.width) + std::size_t(x)] =
                    mask.constScanLine(y)[x] >= 128;
    }
    if (texts_.size() < kTextCacheSize) {
        texts_.push_back(std::move(r));
        return texts_.back();
    }
    RenderedText& slot = texts_[nextTextSlot_];
    nextTextSlot_ = (nextTextSlot_ + 1) % kTextCacheSize;
    slot = std::move(r);
    return slot;
}

void Canvas::Span(std::int64_t y, std::int64_t x1, std::int64_t x2, Color c)
{
    if (y < 0 || y >= bitmap_.StoredHeight())
        return;
    x1 = std::max<std::int64_t>(x1, 0);
    x2 = std::min<std::int64_t>(x2, bitmap_.StoredWidth());
    if (x1 < x2)
        bitmap_.Store(int(y), x1, x2 - x1, c);
}

void Canvas::FillRect(int x1, int y1, int x2, int y2, Color fill)
{
    const std::int64_t top = std::max<std::int64_t>(std::min(y1, y2), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, y2), bitmap_.StoredHeight());
    if (top >= bottom)
        return;
    Span(top, std::min(x1, x2), std::max(x1, x2), fill);
    // Copying the first row is faster than filling each of the others.
    const std::int64_t left = std::max(std::min(x1, x2), 0);
    const std::int64_t right = std::min(std::max(x1, x2), bitmap_.StoredWidth());
    if (left >= right)
        return;
    const std::uint8_t* first = bitmap_.ScanLine(int(top)) + left * bitmap_.BytesPerPixel();
    const std::size_t bytes = std::size_t((right - left) * bitmap_.BytesPerPixel());
    for (std::int64_t y = top + 1; y < bottom; ++y)
        std::memcpy(bitmap_.ScanLine(int(y)) + left * bitmap_.BytesPerPixel(), first, bytes);
}

void Canvas::Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Pen pen,
                  std::int64_t& phase)
{
    LineWalk walk(x0, y0, x1, y1);
    if (walk.majorLength == 0)
        return;
    const std::int64_t mLimit = walk.xMajor ? bitmap_.StoredWidth() : bitmap_.StoredHeight();
    const std::int64_t nLimit = walk.xMajor ? bitmap_.StoredHeight() : bitmap_.StoredWidth();
    if (walk.Clip(mLimit, nLimit)) {
        if (bitmap_.Format() == PixelFormat::Rgb32)
            Walk<PixelFormat::Rgb32>(walk, pen, phase);
        else
            Walk<PixelFormat::Bgr24>(walk, pen, phase);
    }
    phase = (phase + walk.majorLength) % kDashPeriod;
}

template <PixelFormat F> void Canvas::Walk(LineWalk& walk, Pen pen, std::int64_t phase)
{
    const std::uint32_t word = ToRgb32(pen.color);
    constexpr int bpp = F == PixelFormat::Rgb32 ? 4 : 3;
    const std::ptrdiff_t stride = bitmap_.BytesPerLine();
    const std::ptrdiff_t majorStep = walk.xMajor ? walk.majorSign * bpp : walk.majorSign * stride;
    const std::ptrdiff_t minorStep = walk.xMajor ? walk.minorSign * stride : walk.minorSign * bpp;
    const std::int64_t m = walk.M(), n = walk.N();
    std::uint8_t* p = bitmap_.ScanLine(int(walk.xMajor ? n : m)) + (walk.xMajor ? m : n) * bpp;
    if (pen.style == PenStyle::Dash) {
        for (std::int64_t dash = (phase + walk.at) % kDashPeriod; walk.at < walk.end;) {
            if (dash < kDashOn)
                StorePixels<F>(p, 1, word);
            if (++dash == kDashPeriod)
                dash = 0;
            p += majorStep;
            if (walk.Step()) {
                if (walk.minorLeft-- == 0)
                    break;
                p += minorStep;
            }
        }
        return;
    }
    // Solid: whole runs of pixels that share a minor coordinate.
    while (walk.at < walk.end) {
        const std::int64_t untilMinorStep = walk.UntilMinorStep();
        const std::int64_t run = std::min(untilMinorStep, walk.end - walk.at);
        if (majorStep == bpp) {
            StorePixels<F>(p, run, word);
            p += bpp * run;
        } else if (majorStep == -bpp) {
            StorePixels<F>(p - bpp * (run - 1), run, word);
            p -= bpp * run;
        } else {
            for (std::int64_t k = 0; k < run; ++k, p += majorStep)
                StorePixels<F>(p, 1, word);
        }
        walk.at += run;
        if (run < untilMinorStep || walk.minorLeft-- == 0)
            break;
        walk.error += run * 2 * walk.minorLength - 2 * walk.majorLength;
        p += minorStep;
    }
}

void Canvas::DrawRectangle(int x1, int y1, int x2, int y2, Pen outline, Color fill)
{
    std::int64_t l = x1, r = x2, t = y1, b = y2;
    Normalize(l, r);
    Normalize(t, b);
    if (l == r || t == b)
        return;
    for (std::int64_t y = std::max<std::int64_t>(t + 1, 0);
         y < std::min<std::int64_t>(b - 1, bitmap_.StoredHeight()); ++y)
        Span(y, l + 1, r - 1, fill);
    if (r - l == 1 && b - t == 1) {
        Span(t, l, r, outline.color);
        return;
    }
    // One continuous dash pattern around the outline, clockwise from the top-left.
    std::int64_t phase = 0;
    Line(l, t, r - 1, t, outline, phase);
    Line(r - 1, t, r - 1, b - 1, outline, phase);
    Line(r - 1, b - 1, l, b - 1, outline, phase);
    Line(l, b - 1, l, t, outline, phase);
}

CanvasCache::EllipseRowSegments CanvasCache::EllipseSegments(std::int64_t w, std::int64_t h,
                                                             std::int64_t j)
{
    // A pixel belongs to the inside when the rows above and below cover it
    // too; the rest of the row is the outline.
    const RowSpan row = EllipseRow(w, h, j);
    EllipseRowSegments seg{row.left, row.right + 1, row.right + 1, row.right + 1};
    if (row.Empty())
        return {0, 0, 0, 0};
    const RowSpan up = EllipseRow(w, h, j - 1);
    const RowSpan down = EllipseRow(w, h, j + 1);
    const std::int64_t il = std::max({row.left + 1, up.left, down.left});
    const std::int64_t ir = std::min({row.right - 1, up.right, down.right});
    if (!up.Empty() && !down.Empty() && il <= ir) {
        seg.innerBegin = il;
        seg.innerEnd = ir + 1;
    }
    return seg;
}

template <PixelFormat F>
void Canvas::EllipseInside(const CanvasCache::EllipseRowSegments* rows, std::int64_t l,
                           std::int64_t t, std::int64_t h, Color outline, Color fill)
{
    const std::uint32_t pen = ToRgb32(outline);
    const std::uint32_t inside = ToRgb32(fill);
    constexpr int bpp = F == PixelFormat::Rgb32 ? 4 : 3;
    for (std::int64_t j = 0; j < h; ++j) {
        const CanvasCache::EllipseRowSegments& seg = rows[j];
        std::uint8_t* row = bitmap_.ScanLine(int(t + j)) + l * bpp;
        StorePixels<F>(row + seg.begin * bpp, seg.innerBegin - seg.begin, pen);
        StorePixels<F>(row + seg.innerBegin * bpp, seg.innerEnd - seg.innerBegin, inside);
        StorePixels<F>(row + seg.innerEnd * bpp, seg.end - seg.innerEnd, pen);
    }
}

void Canvas::DrawEllipse(int x1, int y1, int x2, int y2, Pen outline, Color fill)
{
    std::int64_t l = x1, r = x2, t = y1, b = y2;
    Normalize(l, r);
    Normalize(t, b);
    const std::int64_t w = r - l;
    const std::int64_t h = b - t;
    if (w == 0 || h == 0)
        return;
    const bool cacheable = h <= CanvasCache::kEllipseCacheRows;
    const auto* rows = cacheable ? cache_.Ellipse(w, h).data() : nullptr;
    if (rows && l >= 0 && t >= 0 && r <= bitmap_.StoredWidth() && b <= bitmap_.StoredHeight()) {
        // Wholly inside, as a chart's circles are: no clipping, a few
        // pixels a row.
        if (bitmap_.Format() == PixelFormat::Rgb32)
            EllipseInside<PixelFormat::Rgb32>(rows, l, t, h, outline.color, fill);
        else
            EllipseInside<PixelFormat::Bgr24>(rows, l, t, h, outline.color, fill);
        return;
    }
    const std::int64_t jFirst = std::max<std::int64_t>(0, -t);
    const std::int64_t jEnd = std::min<std::int64_t>(h, bitmap_.StoredHeight() - t);
    for (std::int64_t j = jFirst; j < jEnd; ++j) {
        const CanvasCache::EllipseRowSegments seg =
            rows ? rows[j] : CanvasCache::EllipseSegments(w, h, j);
        Span(t + j, l + seg.begin, l + seg.innerBegin, outline.color);
        Span(t + j, l + seg.innerBegin, l + seg.innerEnd, fill);
        Span(t + j, l + seg.innerEnd, l + seg.end, outline.color);
    }
}

void Canvas::DrawText(int x, int y, const QString& text, Color background)
{
    const CanvasCache::RenderedText& r = cache_.Text(text);
    // The glyphs' columns that lie on the bitmap.
    const std::int64_t first = std::max<std::int64_t>(0, -std::int64_t(x));
    const std::int64_t end =
        std::min<std::int64_t>(r.width, bitmap_.StoredWidth() - std::int64_t(x));
    for (int row = 0; row < r.height; ++row) {
        const std::int64_t py = std::int64_t(y) + row;
        Span(py, x, std::int64_t(x) + r.width, background);
        if (py < 0 || py >= bitmap_.StoredHeight() || first >= end)
            continue;
        const std::uint8_t* ink = r.ink.data() + std::size_t(row) * std::size_t(r.width);
        std::uint8_t* at =
            bitmap_.ScanLine(int(py)) + (std::int64_t(x) + first) * bitmap_.BytesPerPixel();
        for (std::int64_t col = first; col < end; ++col, at += bitmap_.BytesPerPixel())
            if (ink[col])
                StorePixels(bitmap_.Format(), at, 1, kBlack);
    }
}

void Canvas::Draw(int x, int y, const Bitmap& source)
{
    const std::int64_t sx0 = std::max<std::int64_t>(0, -std::int64_t(x));
    const std::int64_t sy0 = std::max<std::int64_t>(0, -std::int64_t(y));
    const std::int64_t sx1 =
        std::min<std::int64_t>(source.StoredWidth(), bitmap_.StoredWidth() - std::int64_t(x));
    const std::int64_t sy1 =
        std::min<std::int64_t>(source.StoredHeight(), bitmap_.StoredHeight() - std::int64_t(y));
    if (sx0 >= sx1 || sy0 >= sy1)
        return;
    const std::int64_t n = sx1 - sx0;
    const PixelFormat from = source.Format();
    const PixelFormat to = bitmap_.Format();
    for (std::int64_t sy = sy0; sy < sy1; ++sy) {
        const std::uint8_t* src = source.ScanLine(int(sy)) + sx0 * source.BytesPerPixel();
        std::uint8_t* dst = bitmap_.ScanLine(int(sy + y)) + (sx0 + x) * bitmap_.BytesPerPixel();
        if (from == to) {
            std::memcpy(dst, src, std::size_t(n * source.BytesPerPixel()));
        } else if (from == PixelFormat::Bgr24) {
            auto* out = reinterpret_cast<std::uint32_t*>(dst);
            for (std::int64_t i = 0; i < n; ++i, src += 3)
                out[i] = 0xff000000u | (std::uint32_t(src[2]) << 16) |
                         (std::uint32_t(src[1]) << 8) | src[0];
        } else {
            const auto* in = reinterpret_cast<const std::uint32_t*>(src);
            for (std::int64_t i = 0; i < n; ++i, dst += 3) {
                dst[0] = std::uint8_t(in[i]);
                dst[1] = std::uint8_t(in[i] >> 8);
                dst[2] = std::uint8_t(in[i] >> 16);
            }
        }
    }
}

} // namespace vireska
