#include "PictureView.h"

#include "Bitmap.h"
#include "ReadoutBox.h"

namespace vireska {

namespace {

constexpr Color kBackground{80, 80, 115};

} // namespace

PictureView::PictureView(const std::unique_ptr<Bitmap>& picture, Bitmap& target, CanvasCache& cache,
                         int componentWidth, Reports reports)
    : picture_(picture), target_(target), cache_(cache), componentWidth_(componentWidth),
      reports_(std::move(reports))
{
}

void PictureView::Reset()
{
    state_ = ViewState{};
    // The render that follows fills the bitmap with the picture's visible
    // part: copying the pixels here as well would only be done twice.
    target_.SetSize(picture_ ? picture_->Width() : 0, picture_ ? picture_->Height() : 0);
}

bool PictureView::Inside(int x, int y) const
{
    if (!picture_)
        return false;
    const std::int64_t px = std::int64_t(x) - state_.ViewOffset.x();
    const std::int64_t py = std::int64_t(y) - state_.ViewOffset.y();
    return px >= 0 && px < picture_->Width() && py >= 0 && py < picture_->Height();
}

void PictureView::MouseMoved(Qt::MouseButtons buttons, int x, int y)
{
    if (!Inside(x, y))
        return;
    if (state_.LastMousePos == kNoPoint)
        state_.LastMousePos = {x, y};
    // The picture follows the mouse: the pixel under it stays the same.
    if (buttons & Qt::RightButton)
        state_.ViewOffset += QPoint(x, y) - state_.LastMousePos;

    Canvas c(target_, cache_);
    const Bitmap& picture = *picture_;
    c.FillRect(0, 0, target_.Width(), target_.Height(), kBackground);
    c.Draw(state_.ViewOffset.x(), state_.ViewOffset.y(), picture);
    const Pen black{kBlack, PenStyle::Solid};
    if (state_.LinePending())
        c.DrawLine(state_.LineStart.x() + state_.ViewOffset.x(),
                   state_.LineStart.y() + state_.ViewOffset.y(), x, y, black);

    // The previous handled move was on the picture, and the offset moved with
    // the mouse since: this pixel is on it too.
    const Color under = picture.Pixel(x - state_.ViewOffset.x(), y - state_.ViewOffset.y());
    const int pw = componentWidth_;
    // Its brightness truncates, unlike the chart's rounded one: a separate measure.
    DrawReadoutBox(c,
                   {pw,
                    110,
                    black,
                    {QStringLiteral("R: ") + QString::number(under.r),
                     QStringLiteral("G: ") + QString::number(under.g),
                     QStringLiteral("B: ") + QString::number(under.b),
                     QStringLiteral("Jas: ") + QString::number((under.r + under.g + under.b) / 3)},
                    {pw - 50, 80, pw - 10, 100},
                    under});

    reports_.status(0, QStringLiteral("Przesuniecie X: ") + QString::number(state_.ViewOffset.x()));
    reports_.status(1, QStringLiteral("Przesuniecie Y: ") + QString::number(state_.ViewOffset.y()));
    state_.LastMousePos = {x, y};
}

void PictureView::MousePressed(Qt::MouseButtons buttons, int x, int y)
{
    if (!Inside(x, y))
        return;
    const Bitmap& picture = *picture_;
    const QPoint at = QPoint(x, y) - state_.ViewOffset;
    if (buttons & Qt::LeftButton) {
        reports_.sample(picture.Pixel(at.x(), at.y()));
        reports_.drawChart();
    }
    if (!(buttons & Qt::MiddleButton))
        return;
    if (!state_.LinePending()) {
        state_.LineStart = at;
        return;
    }
    state_.LineEnd = at;
    const QPoint a = state_.LineStart, b = state_.LineEnd;
    if (a.x() == b.x()) { // first, so that a second press on the same pixel counts as vertical
        for (int py = a.y(); py <= b.y(); ++py)
            reports_.sample(picture.Pixel(a.x(), py));
        reports_.drawChart();
    } else if (a.y() == b.y()) {
        for (int px = a.x(); px <= b.x(); ++px)
            reports_.sample(picture.Pixel(px, a.y()));
        reports_.drawChart();
    }
    state_.LineStart = kNoPoint;
    state_.LineEnd = kNoPoint;
}

} // namespace vireska
