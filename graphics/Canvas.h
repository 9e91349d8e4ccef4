#pragma once

#include "DefaultFont.h"
#include "NamedColors.h"

#include <QFont>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireska {

class Bitmap;

enum class PenStyle { Solid, Dash };

struct Pen {
    Color color = kBlack;
    PenStyle style = PenStyle::Solid;
    // Always 1: the program draws cosmetic lines only.
    static constexpr int width = 1;
};

struct Brush {
    Color color = kWhite;
};

// The drawing surface of one bitmap, which must outlive it. Pen, brush, font
// and the current position keep their values from one call to the next. Boxes exclude their
// right and bottom edge, LineTo leaves out its end point, everything is
// aliased and clipped to the bitmap's stored pixels.
class Canvas {
public:
    explicit Canvas(Bitmap& bitmap);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Pen pen;
    Brush brush;
    QFont font;
    Color fontColor = kBlack;

    void FillRect(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Rectangle(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    void Draw(int x, int y, const Bitmap& source);

    Bitmap& Target() { return bitmap_; }
    QPoint PenPos() const { return {int(penX_), int(penY_)}; }

    // Every stored pixel set to one colour, pen and brush untouched.
    void Clear(Color c);

    // The cosmetic dash: 18 pixels on, 6 off.
    static constexpr int kDashOn = 18;
    static constexpr int kDashPeriod = 24;

private:
    // Colours the pixels x1..x2-1 of row y, clipped.
    void Span(std::int64_t y, std::int64_t x1, std::int64_t x2, Color c);
    // Draws from one point towards another without the end pixel; the dash
    // pattern runs on from `phase`, which is advanced by the pixels covered.
    void Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
              std::int64_t& phase);

    // One row of an ellipse, as offsets from its box's left edge: outline
    // begin..innerBegin and innerEnd..end, inside innerBegin..innerEnd.
    struct EllipseRowSegments {
        std::int64_t begin, innerBegin, innerEnd, end;
    };
    static EllipseRowSegments EllipseSegments(std::int64_t w, std::int64_t h, std::int64_t j);
    static constexpr std::int64_t kEllipseCacheRows = 1024;

    struct RenderedText {
        QString text;
        QFont font;
        int width;
        int height;
        std::vector<std::uint8_t> ink; // 1 where the glyphs cover the box
    };
    const RenderedText& Render(const QString& text);
    static constexpr std::size_t kTextCacheSize = 64;

    Bitmap& bitmap_;
    std::vector<EllipseRowSegments> ellipseRows_;
    std::int64_t ellipseW_ = -1;
    std::int64_t ellipseH_ = -1;
    std::vector<RenderedText> texts_;
    std::size_t nextTextSlot_ = 0;
    std::int64_t penX_ = 0;
    std::int64_t penY_ = 0;
    std::int64_t dashPhase_ = 0;
};

} // namespace vireska
