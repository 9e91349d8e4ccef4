/*
 * Paints a colour read-out in back-to-front order, box first, then texts, then swatch, so that
 * later parts cover earlier ones, and measures whether a font fits it.
 */
#include "ReadoutBox.h"

#include <QFontMetrics>

#include <algorithm>

namespace vireska {

void DrawReadoutBox(Canvas& canvas, const ReadoutBox& box)
{
    // With right = 200 the box fills columns 140 to 199 and the texts start at column 150.
    canvas.DrawRectangle(box.right - 60, 0, box.right, box.bottom, box.outline, kWhite);
    int y = 10;
    for (const QString& line : box.lines) {
        canvas.DrawText(box.right - kReadoutTextInset, y, line, kWhite);
        y += 15;
    }
    canvas.DrawRectangle(box.swatch.x1, box.swatch.y1, box.swatch.x2, box.swatch.y2,
                         Pen{kBlack, PenStyle::Solid}, box.colour);
}

bool FitsReadout(const QFont& font)
{
    const QFontMetrics metrics(font);
    // Digits may differ in width, so three of the widest stand for any value: a 20-pixel label
    // with 7-pixel digits needs 41.
    int digit = 0;
    for (char d = '0'; d <= '9'; ++d)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(d)));
    // Values run up to three digits; the labels are both read-outs'.
    for (const char* label : {"R: ", "G: ", "B: ", "Jas: ", "R-śr: ", "G-śr: ", "B-śr: "})
        if (metrics.horizontalAdvance(QString::fromUtf8(label)) + 3 * digit > kReadoutTextRoom)
            return false;
    return true;
}

} // namespace vireska
