#include "ReadoutBox.h"

namespace vireska {

void DrawReadoutBox(Canvas& canvas, const ReadoutBox& box)
{
    canvas.DrawRectangle(box.right - 60, 0, box.right, box.bottom, box.outline, kWhite);
    int y = 10;
    for (const QString& line : box.lines) {
        canvas.DrawText(box.right - kReadoutTextInset, y, line, kWhite);
        y += 15;
    }
    canvas.DrawRectangle(box.swatch.x1, box.swatch.y1, box.swatch.x2, box.swatch.y2,
                         Pen{kBlack, PenStyle::Solid}, box.colour);
}

} // namespace vireska
