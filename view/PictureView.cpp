#include "view/PictureView.h"

#include "picture/Bitmap.h"
#include "readout/ReadoutBox.h"

namespace vireska {

namespace {

constexpr Color kBackground{80, 80, 115};

// The read-out's brightness truncates, unlike a sample's rounded Brightness.
int TruncatedBrightness(Color c)
{
    return (c.r + c.g + c.b) / 3;
}

} // namespace

PictureView::PictureView(Bitmap& target, CanvasCache& cache, int componentWidth, Reports reports)
    : target_(target), cache_(cache), componentWidth_(componentWidth), reports_(std::move(reports))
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

void PictureView::Render()
{
    if (Inside(0, 0))
        Show(0, 0);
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
    Show(x, y);
}

void PictureView::Show(int x, int y)
{
    const Bitmap& picture = *picture_;
    // The previous handled move was on the picture, and the offset moved with
    // the mouse since: this pixel is on it too.
    const Color under = picture.Pixel(x - state_.ViewOffset.x(), y - state_.ViewOffset.y());

    Canvas c(target_, cache_);
    c.FillRect(0, 0, target_.Width(), target_.Height(), kBackground);
    c.Draw(state_.ViewOffset.x(), state_.ViewOffset.y(), picture);
    if (state_.LinePending())
        c.DrawLine(state_.LineStart.x() + state_.ViewOffset.x(),
                   state_.LineStart.y() + state_.ViewOffset.y(), x, y,
                   Pen{kBlack, PenStyle::Solid});
    DrawReadoutBox(c, componentWidth_, PictureReadout{under, TruncatedBrightness(under)});

    reports_.offsetShown(state_.ViewOffset);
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
        reports_.samplingStepEnded();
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
        reports_.samplingStepEnded();
    } else if (a.y() == b.y()) {
        for (int px = a.x(); px <= b.x(); ++px)
            reports_.sample(picture.Pixel(px, a.y()));
        reports_.samplingStepEnded();
    }
    state_.LineStart = kNoPoint;
    state_.LineEnd = kNoPoint;
}

} // namespace vireska
