#include "Canvas.h"

#include "Bitmap.h"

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

void Normalize(std::int64_t& a, std::int64_t& b)
{
    if (b < a)
        std::swap(a, b);
}

} // namespace

Canvas::Canvas(Bitmap& bitmap) : font(DefaultFont()), bitmap_(bitmap)
{
    // Drawing is aliased, text too: every pixel is the pen's, the brush's or
    // the font's colour.
    font.setStyleStrategy(QFont::NoAntialias);
}

void Canvas::Span(std::int64_t y, std::int64_t x1, std::int64_t x2, Color c)
{
    if (y < 0 || y >= bitmap_.StoredHeight())
        return;
    x1 = std::max<std::int64_t>(x1, 0);
    x2 = std::min<std::int64_t>(x2, bitmap_.StoredWidth());
    if (x1 >= x2)
        return;
    std::uint8_t* row = bitmap_.ScanLine(int(y));
    if (bitmap_.Format() == PixelFormat::Rgb32) {
        std::fill(reinterpret_cast<std::uint32_t*>(row) + x1,
                  reinterpret_cast<std::uint32_t*>(row) + x2, ToRgb32(c));
    } else {
        for (std::uint8_t* p = row + 3 * x1; p < row + 3 * x2; p += 3) {
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
}

void Canvas::Clear(Color c)
{
    for (int y = 0; y < bitmap_.StoredHeight(); ++y)
        Span(y, 0, bitmap_.StoredWidth(), c);
}

void Canvas::FillRect(int x1, int y1, int x2, int y2)
{
    const std::int64_t top = std::max<std::int64_t>(std::min(y1, y2), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, y2), bitmap_.StoredHeight());
    if (top >= bottom)
        return;
    Span(top, std::min(x1, x2), std::max(x1, x2), brush.color);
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

void Canvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
    dashPhase_ = 0;
}

void Canvas::LineTo(int x, int y)
{
    Line(penX_, penY_, x, y, dashPhase_);
    penX_ = x;
    penY_ = y;
}

void Canvas::Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::int64_t& phase)
{
    const std::int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int64_t ady = y1 > y0 ? y1 - y0 : y0 - y1;
    const bool xMajor = adx >= ady;
    // Walk the major axis one pixel a step; the minor coordinate at step i is
    // the nearest to i*dn/dm, halves rounded away from the start.
    const std::int64_t dm = xMajor ? adx : ady;
    const std::int64_t dn = xMajor ? ady : adx;
    if (dm == 0)
        return;
    const std::int64_t m0 = xMajor ? x0 : y0;
    const std::int64_t n0 = xMajor ? y0 : x0;
    const int sm = (xMajor ? x1 > x0 : y1 > y0) ? 1 : -1;
    const int sn = dn == 0 ? 0 : ((xMajor ? y1 > y0 : x1 > x0) ? 1 : -1);
    const std::int64_t mLimit = xMajor ? bitmap_.StoredWidth() : bitmap_.StoredHeight();
    const std::int64_t nLimit = xMajor ? bitmap_.StoredHeight() : bitmap_.StoredWidth();

    // Only the steps whose major coordinate lies on the bitmap are visited.
    std::int64_t iLo = 0;
    std::int64_t iHi = dm;
    if (sm > 0) {
        iLo = std::max(iLo, -m0);
        iHi = std::min(iHi, mLimit - m0);
    } else {
        iLo = std::max(iLo, m0 - (mLimit - 1));
        iHi = std::min(iHi, m0 + 1);
    }
    const bool dashed = pen.style == PenStyle::Dash;
    if (iLo < iHi) {
        // Starting mid-line (clipped) needs the error term at step iLo.
        std::int64_t q = 0;
        std::int64_t r = dm;
        if (iLo > 0) {
            const Int128 num = Int128(2) * iLo * dn + dm;
            q = std::int64_t(num / (2 * dm));
            r = std::int64_t(num % (2 * dm));
        }
        std::int64_t i = iLo;
        auto step = [&] {
            ++i;
            r += 2 * dn;
            if (r >= 2 * dm) {
                r -= 2 * dm;
                ++q;
                return true;
            }
            return false;
        };
        // The minor coordinate only moves one way: skip the steps before it
        // reaches the bitmap, stop once it has left it.
        while (i < iHi && (n0 + sn * q < 0 || n0 + sn * q >= nLimit)) {
            if ((sn >= 0 && n0 + sn * q >= nLimit) || (sn <= 0 && n0 + sn * q < 0))
                i = iHi;
            else
                step();
        }
        if (i < iHi) {
            const int bpp = bitmap_.BytesPerPixel();
            const std::ptrdiff_t stride = bitmap_.BytesPerLine();
            const std::ptrdiff_t majorStep = xMajor ? sm * bpp : sm * stride;
            const std::ptrdiff_t minorStep = xMajor ? sn * stride : sn * bpp;
            const std::int64_t m = m0 + sm * i, n = n0 + sn * q;
            std::uint8_t* p = bitmap_.ScanLine(int(xMajor ? n : m)) + (xMajor ? m : n) * bpp;
            std::int64_t nLeft = sn > 0 ? nLimit - 1 - n : sn < 0 ? n : iHi;
            std::int64_t dash = (phase + i) % kDashPeriod;
            const std::uint32_t word = ToRgb32(pen.color);
            const bool rgb32 = bitmap_.Format() == PixelFormat::Rgb32;
            const Color c = pen.color;
            auto put = [&](std::uint8_t* at) {
                if (rgb32) {
                    *reinterpret_cast<std::uint32_t*>(at) = word;
                } else {
                    at[0] = c.b;
                    at[1] = c.g;
                    at[2] = c.r;
                }
            };
            if (dashed) {
                while (i < iHi) {
                    if (dash < kDashOn)
                        put(p);
                    if (++dash == kDashPeriod)
                        dash = 0;
                    p += majorStep;
                    if (step()) {
                        if (nLeft-- == 0)
                            break;
                        p += minorStep;
                    }
                }
            } else {
                // Solid: draw whole runs of pixels that share a minor coordinate.
                while (i < iHi) {
                    const std::int64_t untilMinorStep =
                        dn == 0 ? iHi - i : (2 * dm - r + 2 * dn - 1) / (2 * dn);
                    const std::int64_t run = std::min(untilMinorStep, iHi - i);
                    if (rgb32 && majorStep == 4) {
                        std::fill_n(reinterpret_cast<std::uint32_t*>(p), run, word);
                        p += 4 * run;
                    } else if (rgb32 && majorStep == -4) {
                        std::fill_n(reinterpret_cast<std::uint32_t*>(p) - (run - 1), run, word);
                        p -= 4 * run;
                    } else {
                        for (std::int64_t k = 0; k < run; ++k, p += majorStep)
                            put(p);
                    }
                    i += run;
                    if (run < untilMinorStep || nLeft-- == 0)
                        break;
                    r += run * 2 * dn - 2 * dm;
                    p += minorStep;
                }
            }
        }
    }
    phase = (phase + dm) % kDashPeriod;
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    std::int64_t l = x1, r = x2, t = y1, b = y2;
    Normalize(l, r);
    Normalize(t, b);
    if (l == r || t == b)
        return;
    for (std::int64_t y = std::max<std::int64_t>(t + 1, 0);
         y < std::min<std::int64_t>(b - 1, bitmap_.StoredHeight()); ++y)
        Span(y, l + 1, r - 1, brush.color);
    if (r - l == 1 && b - t == 1) {
        Span(t, l, r, pen.color);
        return;
    }
    // One continuous dash pattern around the outline, clockwise from the top-left.
    std::int64_t phase = 0;
    Line(l, t, r - 1, t, phase);
    Line(r - 1, t, r - 1, b - 1, phase);
    Line(r - 1, b - 1, l, b - 1, phase);
    Line(l, b - 1, l, t, phase);
}

Canvas::EllipseRowSegments Canvas::EllipseSegments(std::int64_t w, std::int64_t h, std::int64_t j)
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

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    std::int64_t l = x1, r = x2, t = y1, b = y2;
    Normalize(l, r);
    Normalize(t, b);
    const std::int64_t w = r - l;
    const std::int64_t h = b - t;
    if (w == 0 || h == 0)
        return;
    // Charts draw thousands of circles of one size: keep the last shape.
    const bool cacheable = h <= kEllipseCacheRows;
    if (cacheable && (w != ellipseW_ || h != ellipseH_)) {
        ellipseRows_.resize(std::size_t(h));
        for (std::int64_t j = 0; j < h; ++j)
            ellipseRows_[std::size_t(j)] = EllipseSegments(w, h, j);
        ellipseW_ = w;
        ellipseH_ = h;
    }
    if (cacheable && bitmap_.Format() == PixelFormat::Rgb32 && l >= 0 && t >= 0 &&
        r <= bitmap_.StoredWidth() && b <= bitmap_.StoredHeight()) {
        // Wholly inside: store the words directly, the spans are a few pixels long.
        const std::uint32_t penWord = ToRgb32(pen.color);
        const std::uint32_t brushWord = ToRgb32(brush.color);
        for (std::int64_t j = 0; j < h; ++j) {
            const EllipseRowSegments& seg = ellipseRows_[std::size_t(j)];
            auto* row = reinterpret_cast<std::uint32_t*>(bitmap_.ScanLine(int(t + j))) + l;
            for (std::int64_t x = seg.begin; x < seg.innerBegin; ++x)
                row[x] = penWord;
            for (std::int64_t x = seg.innerBegin; x < seg.innerEnd; ++x)
                row[x] = brushWord;
            for (std::int64_t x = seg.innerEnd; x < seg.end; ++x)
                row[x] = penWord;
        }
        return;
    }
    const std::int64_t jFirst = std::max<std::int64_t>(0, -t);
    const std::int64_t jEnd = std::min<std::int64_t>(h, bitmap_.StoredHeight() - t);
    for (std::int64_t j = jFirst; j < jEnd; ++j) {
        const EllipseRowSegments seg =
            cacheable ? ellipseRows_[std::size_t(j)] : EllipseSegments(w, h, j);
        Span(t + j, l + seg.begin, l + seg.innerBegin, pen.color);
        Span(t + j, l + seg.innerBegin, l + seg.innerEnd, brush.color);
        Span(t + j, l + seg.innerEnd, l + seg.end, pen.color);
    }
}

const Canvas::RenderedText& Canvas::Render(const QString& text)
{
    for (const RenderedText& r : texts_)
        if (r.text == text && r.font == font)
            return r;
    // Qt lays out and rasterises the text once; later calls only copy its ink.
    const QFontMetrics metrics(font);
    RenderedText r{text, font, metrics.horizontalAdvance(text), metrics.height(), {}};
    if (r.width > 0 && r.height > 0) {
        QImage mask(r.width, r.height, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setFont(font);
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

void Canvas::TextOut(int x, int y, const QString& text)
{
    const RenderedText& r = Render(text);
    for (int row = 0; row < r.height; ++row) {
        const std::int64_t py = std::int64_t(y) + row;
        Span(py, x, std::int64_t(x) + r.width, brush.color);
        if (py < 0 || py >= bitmap_.StoredHeight())
            continue;
        const std::uint8_t* ink = r.ink.data() + std::size_t(row) * std::size_t(r.width);
        for (int col = 0; col < r.width; ++col)
            if (ink[col])
                Span(py, std::int64_t(x) + col, std::int64_t(x) + col + 1, fontColor);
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
