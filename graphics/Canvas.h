#pragma once

#include "graphics/NamedColors.h"
#include "picture/Bitmap.h"

#include <QFont>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireska {

class LineWalk;

enum class PenStyle { Solid, Dash };

// A cosmetic pen: one pixel wide, solid or in 18-on/6-off dashes whose gaps
// leave what is under them.
struct Pen {
    Color color = kBlack;
    PenStyle style = PenStyle::Solid;
};

// What drawing on one bitmap keeps from one pass to the next: the font its
// texts are drawn in, and caches. A chart draws hundreds of equal circles and
// the same labels on every mouse move, so the last circle's shape and recent
// texts are kept.
class CanvasCache {
public:
    explicit CanvasCache(const QFont& font);

private:
    friend class Canvas;

    // One row of an ellipse, as offsets from its box's left edge: outline
    // begin..innerBegin and innerEnd..end, inside innerBegin..innerEnd.
    struct EllipseRowSegments {
        std::int64_t begin, innerBegin, innerEnd, end;
    };
    struct RenderedText {
        QString text;
        int width;
        int height;
        std::vector<std::uint8_t> ink; // 1 where the glyphs cover the box
    };
    static constexpr std::int64_t kEllipseCacheRows = 1024;
    static constexpr std::size_t kTextCacheSize = 64;

    static EllipseRowSegments EllipseSegments(std::int64_t w, std::int64_t h, std::int64_t j);
    const std::vector<EllipseRowSegments>& Ellipse(std::int64_t w, std::int64_t h)
    {
        if (w != ellipseW_ || h != ellipseH_)
            Reshape(w, h);
        return ellipseRows_;
    }
    void Reshape(std::int64_t w, std::int64_t h);
    const RenderedText& Text(const QString& text);

    QFont font_;
    std::vector<EllipseRowSegments> ellipseRows_;
    std::int64_t ellipseW_ = -1;
    std::int64_t ellipseH_ = -1;
    std::vector<RenderedText> texts_;
    std::size_t nextTextSlot_ = 0;
};

// One drawing pass on a bitmap, which must outlive it. Every call brings its
// own pen and colours, so no pass depends on what another left behind. Boxes
// exclude their right and bottom edge, lines leave out their end point,
// everything is aliased and clipped to the bitmap's stored pixels. Text is
// black in the cache's font.
class Canvas {
public:
    Canvas(Bitmap& bitmap, CanvasCache& cache) : bitmap_(bitmap), cache_(cache) {}
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void FillRect(int x1, int y1, int x2, int y2, Color fill);
    // From (x1, y1) towards (x2, y2), without the end pixel; dashes start at
    // the first pixel.
    void DrawLine(int x1, int y1, int x2, int y2, Pen pen)
    {
        std::int64_t phase = 0;
        Line(x1, y1, x2, y2, pen, phase);
    }
    // Inscribed in the box, outlined with the pen and filled inside.
    void DrawEllipse(int x1, int y1, int x2, int y2, Pen outline, Color fill);
    // Outlined with the pen (one dash pattern round it, clockwise from the
    // top-left), filled inside.
    void DrawRectangle(int x1, int y1, int x2, int y2, Pen outline, Color fill);
    // The text with its top-left corner at (x, y), on an opaque background.
    void DrawText(int x, int y, const QString& text, Color background);
    // Copies a bitmap unscaled with its top-left corner at (x, y).
    void Draw(int x, int y, const Bitmap& source);

    Bitmap& Target() { return bitmap_; }

    static constexpr int kDashOn = 18;
    static constexpr int kDashPeriod = 24;

private:
    // Colours the pixels x1..x2-1 of row y, clipped.
    void Span(std::int64_t y, std::int64_t x1, std::int64_t x2, Color c);
    // A line without its end pixel; the dash pattern runs on from `phase`,
    // which is advanced by the pixels covered.
    void Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Pen pen,
              std::int64_t& phase);
    // The clipped walk's pixels, stored in the bitmap's format F.
    template <PixelFormat F> void Walk(LineWalk& walk, Pen pen, std::int64_t phase);
    // A cached ellipse wholly inside the bitmap, in its format F.
    template <PixelFormat F>
    void EllipseInside(const CanvasCache::EllipseRowSegments* rows, std::int64_t l, std::int64_t t,
                       std::int64_t h, Color outline, Color fill);

    Bitmap& bitmap_;
    CanvasCache& cache_;
};

} // namespace vireska
