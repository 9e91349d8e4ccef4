#include "PictureView.h"

#include "Bitmap.h"
#include "Canvas.h"

namespace vireska {

namespace {

constexpr Color kBackground{80, 80, 115};

} // namespace

bool InsidePicture(const Bitmap* picture, const ViewState& view, int x, int y)
{
    if (!picture)
        return false;
    const std::int64_t px = std::int64_t(x) - view.ViewOffset.x();
    const std::int64_t py = std::int64_t(y) - view.ViewOffset.y();
    return px >= 0 && px < picture->Width() && py >= 0 && py < picture->Height();
}

Color RowRead(const Bitmap& picture, int px, int py)
{
    const std::uint8_t* p = picture.ScanLine(py) + 3 * px;
    return {p[2], p[1], p[0]};
}

void MovePictureView(const Bitmap* picture, ViewState& view, Canvas& c, int componentWidth,
                     Qt::MouseButtons buttons, int x, int y, const StatusSink& status)
{
    if (!InsidePicture(picture, view, x, y))
        return;
    if (view.LastMousePos == kNoPoint)
        view.LastMousePos = {x, y};
    // The picture follows the mouse: the pixel under it stays the same.
    if (buttons & Qt::RightButton)
        view.ViewOffset += QPoint(x, y) - view.LastMousePos;

    c.brush.color = kBackground;
    c.FillRect(0, 0, c.Target().Width(), c.Target().Height());
    c.Draw(view.ViewOffset.x(), view.ViewOffset.y(), *picture);
    if (view.LinePending()) {
        // The view's pen is never changed: black, solid.
        c.MoveTo(view.LineStart.x() + view.ViewOffset.x(),
                 view.LineStart.y() + view.ViewOffset.y());
        c.LineTo(x, y);
    }

    // The previous handled move was on the picture, and the offset moved with
    // the mouse since: this pixel is on it too.
    const Color under = RowRead(*picture, x - view.ViewOffset.x(), y - view.ViewOffset.y());
    const int pw = componentWidth;
    c.brush.color = kWhite;
    c.Rectangle(pw - 60, 0, pw, 110);
    c.TextOut(pw - 50, 10, QStringLiteral("R: ") + QString::number(under.r));
    c.TextOut(pw - 50, 25, QStringLiteral("G: ") + QString::number(under.g));
    c.TextOut(pw - 50, 40, QStringLiteral("B: ") + QString::number(under.b));
    // Truncates, unlike the chart's rounded brightness: a separate measure.
    c.TextOut(pw - 50, 55,
              QStringLiteral("Jas: ") + QString::number((under.r + under.g + under.b) / 3));
    c.brush.color = under;
    c.Rectangle(pw - 50, 80, pw - 10, 100);

    status(0, QStringLiteral("Przesuniecie X: ") + QString::number(view.ViewOffset.x()));
    status(1, QStringLiteral("Przesuniecie Y: ") + QString::number(view.ViewOffset.y()));
    view.LastMousePos = {x, y};
}

} // namespace vireska
