/*
 * Draws lines, shapes, text and other bitmaps straight into the stored rows of one Bitmap, in
 * either pixel format. Shapes are broken into horizontal runs for Span, which clips them; outlines
 * of rectangles and pen lines go through Line, which clips for itself because Plot does not. Right
 * and bottom edges are exclusive throughout. MoveTo and LineTo share the pen position and the dash
 * phase, so a chain of lines carries one dash pattern.
 */
#include "Canvas.h"

#include "Bitmap.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace vireska {

namespace {

// The exact ellipse test and the line's starting step form products beyond 64 bits. The
// __extension__ keeps pedantic builds from warning about the non-standard type.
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
    // Rows outside the box count as empty, which lets Ellipse ask for the row above the first and
    // below the last.
    if (j < 0 || j >= h)
        return {};
    const std::int64_t t = 2 * j + 1 - h;
    const long double hl = h;
    // Solves the ellipse equation for the largest |2x+1-w|. For a 4 x 4 box and j = 0, t is -3 and
    // reach is about 2.65; u starts at 2, drops to 1 for parity, and the row covers pixels 1 to 2.
    const long double reach = w * std::sqrt((hl - t) * (hl + t)) / hl;
    std::int64_t u = std::int64_t(std::floor(reach));
    if ((u + w + 1) & 1) // u = 2x+1-w has the parity of w+1
        --u;
    if (w < (1 << 20) && h < (1 << 20)) {
        // Settle rounding of the floating-point estimate exactly.
        const Int128 bound = Int128(w) * w * ((h - t) * (h + t));
        // The ellipse equation multiplied through by w*w*h*h, so that only integers are compared.
        // With sides below 2^20 the products stay below about 2^80; larger boxes keep the
        // floating-point estimate.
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

Canvas::Canvas(Bitmap& bitmap) : bitmap_(bitmap)
{
    // 8 pt at 96 dpi: an 11-pixel sans-serif face.
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
}

// No clipping here: the caller must keep x and y within the stored size. `word` is the same colour
// as `c`, already packed for 32-bit rows.
void Canvas::Plot(int x, int y, std::uint32_t word, Color c)
{
    std::uint8_t* row = bitmap_.ScanLine(y);
    if (bitmap_.Format() == PixelFormat::Rgb32) {
        reinterpret_cast<std::uint32_t*>(row)[x] = word;
    } else {
        std::uint8_t* p = row + 3 * x;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
}

// Fills x1 up to but not including x2. Anything off the bitmap is cut away, and an empty or
// reversed range draws nothing.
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
    // The corners may come in any order. Rows are clipped before the loop, so a huge rectangle
    // costs no more than the rows it shows; Span clips the columns.
    const std::int64_t top = std::max<std::int64_t>(std::min(y1, y2), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, y2), bitmap_.StoredHeight());
    for (std::int64_t y = top; y < bottom; ++y)
        Span(y, std::min(x1, x2), std::max(x1, x2), brush.color);
}

void Canvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
    dashPhase_ = 0;
}

void Canvas::LineTo(int x, int y)
{
    // Line leaves out its end point, so the next LineTo draws the shared pixel, once, and the dash
    // pattern runs on from dashPhase_.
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
        // Moving backwards, step i lies at m0 - i. From m0 = 12 on a bitmap 10 wide, steps 3 to 12
        // reach columns 9 to 0, provided the line is that long.
        iLo = std::max(iLo, m0 - (mLimit - 1));
        iHi = std::min(iHi, m0 + 1);
    }
    const bool dashed = pen.style == PenStyle::Dash;
    const std::uint32_t word = ToRgb32(pen.color);
    if (iLo < iHi) {
        // Jumps straight to the first visible step. q is the minor offset and r the remainder over
        // 2*dm, the added dm doing the rounding: for dm = 4 and dn = 2, steps 0 to 3 give q = 0,
        // 1, 1, 2. Differences of int coordinates can reach almost 2^32, so the doubled product
        // needs 128 bits.
        const Int128 num = Int128(2) * iLo * dn + dm;
        std::int64_t q = std::int64_t(num / (2 * dm));
        std::int64_t r = std::int64_t(num % (2 * dm));
        std::int64_t dash = (phase + iLo) % kDashPeriod;
        for (std::int64_t i = iLo; i < iHi; ++i) {
            const std::int64_t n = n0 + sn * q;
            if (n < 0 || n >= nLimit) {
                // A line still approaching the bitmap must go on stepping; one that has passed it,
                // or runs parallel outside it, can stop.
                if ((sn >= 0 && n >= nLimit) || (sn <= 0 && n < 0))
                    break; // moving away from the bitmap: nothing more to draw
            } else if (!dashed || dash < kDashOn) {
                const std::int64_t m = m0 + sm * i;
                Plot(int(xMajor ? m : n), int(xMajor ? n : m), word, pen.color);
            }
            // dn is at most dm, so one subtraction always brings r back below 2*dm.
            r += 2 * dn;
            if (r >= 2 * dm) {
                r -= 2 * dm;
                ++q;
            }
            if (++dash == kDashPeriod)
                dash = 0;
        }
    }
    // The phase advances by the full length, clipped steps included, so the dashes do not shift
    // when part of a line is off the bitmap.
    phase = (phase + dm) % kDashPeriod;
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    std::int64_t l = x1, r = x2, t = y1, b = y2;
    Normalize(l, r);
    Normalize(t, b);
    if (l == r || t == b)
        return;
    // The brush covers only what lies within the one-pixel outline, so the gaps of a dashed pen
    // keep the pixels that were there before.
    for (std::int64_t y = std::max<std::int64_t>(t + 1, 0);
         y < std::min<std::int64_t>(b - 1, bitmap_.StoredHeight()); ++y)
        Span(y, l + 1, r - 1, brush.color);
    // All four sides of a 1 x 1 box have zero length and Line would draw nothing.
    if (r - l == 1 && b - t == 1) {
        Span(t, l, r, pen.color);
        return;
    }
    // One continuous dash pattern around the outline, clockwise from the top-left.
    std::int64_t phase = 0;
    // Each side leaves its last pixel to the next side, so corners are drawn once. In a box one
    // pixel high, the return line supplies the pixel at r - 1.
    Line(l, t, r - 1, t, phase);
    Line(r - 1, t, r - 1, b - 1, phase);
    Line(r - 1, b - 1, l, b - 1, phase);
    Line(l, b - 1, l, t, phase);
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
    const std::int64_t jFirst = std::max<std::int64_t>(0, -t);
    const std::int64_t jEnd = std::min<std::int64_t>(h, bitmap_.StoredHeight() - t);
    for (std::int64_t j = jFirst; j < jEnd; ++j) {
        const RowSpan row = EllipseRow(w, h, j);
        if (row.Empty())
            continue;
        // A pixel is inside when the rows above and below cover it too; the
        // rest of the row is the outline.
        const RowSpan up = EllipseRow(w, h, j - 1);
        const RowSpan down = EllipseRow(w, h, j + 1);
        // In a 4 x 4 ellipse, row 1 spans 0 to 3, the row above 1 to 2 and the row below 0 to 3.
        // That gives il = 1 and ir = 2: pen at 0 and 3, brush between.
        const std::int64_t il = std::max({row.left + 1, up.left, down.left});
        const std::int64_t ir = std::min({row.right - 1, up.right, down.right});
        const std::int64_t y = t + j;
        if (up.Empty() || down.Empty() || il > ir) {
            // RowSpan's right end is inclusive and Span's is not, hence the + 1.
            Span(y, l + row.left, l + row.right + 1, pen.color);
            continue;
        }
        Span(y, l + row.left, l + il, pen.color);
        Span(y, l + il, l + ir + 1, brush.color);
        Span(y, l + ir + 1, l + row.right + 1, pen.color);
    }
}

void Canvas::TextOut(int x, int y, const QString& text)
{
    const QFontMetrics metrics(font);
    const std::int64_t right = std::int64_t(x) + metrics.horizontalAdvance(text);
    for (std::int64_t row = y; row < std::int64_t(y) + metrics.height(); ++row)
        Span(row, x, right, brush.color);
    // The image shares the bitmap's memory, so the painter writes directly into it, over the
    // background just filled.
    QImage image = bitmap_.ImageView();
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(fontColor.r, fontColor.g, fontColor.b));
    // Qt places text by its baseline; adding the ascent makes y the top of the text box.
    painter.drawText(QPointF(x, double(y) + metrics.ascent()), text);
}

void Canvas::Draw(int x, int y, const Bitmap& source)
{
    // The source range that lands on the bitmap. With x = -3, copying starts at source column 3
    // and target column 0.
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
            // memcpy needs separate memory, so the source must not be this canvas's own bitmap.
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
