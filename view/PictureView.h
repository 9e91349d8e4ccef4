#pragma once

#include "graphics/Canvas.h"
#include "picture/Color.h"
#include "view/ViewState.h"

#include <QString>
#include <Qt>

#include <QPoint>

#include <functional>

namespace vireska {

class Bitmap;

// The picture view: the working picture shown unscaled at its offset in the
// view's bitmap, dragged with the right button, with a read-out box of the
// colour under the mouse; left presses sample a pixel, two middle presses
// every pixel of a vertical or horizontal segment. It owns the view state,
// is given its bitmap and whoever hears what happened once, and is told its
// picture whenever that changes.
class PictureView {
public:
    struct Reports {
        std::function<void(Color)> sample;
        // A sampling step ended: a click, or a segment's second end, even
        // one that added nothing.
        std::function<void()> samplingStepEnded;
        // Each drawing: the offset it shows the picture at.
        std::function<void(QPoint offset)> offsetShown;
    };

    // The read-out box sits against `componentWidth`.
    PictureView(Bitmap& target, CanvasCache& cache, int componentWidth, Reports reports);

    // The working picture from now on, which must outlive its use here:
    // none, or an empty one, and the view ignores the mouse.
    void SetPicture(const Bitmap* picture) { picture_ = picture; }
    // A freshly loaded picture: the view state starts afresh and the view's
    // bitmap takes the picture's size.
    void Reset();
    // Draws the view as a load does: as for the mouse at its top-left
    // corner, held buttons none.
    void Render();

    // A move off the picture changes nothing.
    void MouseMoved(Qt::MouseButtons buttons, int x, int y);
    // A slanted segment adds nothing and ends no sampling step; presses off
    // the picture are ignored.
    void MousePressed(Qt::MouseButtons buttons, int x, int y);

    const ViewState& State() const { return state_; }
    // For tests that start from a given offset or a pending segment.
    ViewState& State() { return state_; }

private:
    // Whether view position (x, y) lies on the picture; never without one.
    bool Inside(int x, int y) const;
    // Draws the view with the mouse at (x, y), on the picture, and reports
    // the offset.
    void Show(int x, int y);

    const Bitmap* picture_ = nullptr;
    Bitmap& target_;
    CanvasCache& cache_;
    int componentWidth_;
    Reports reports_;
    ViewState state_;
};

} // namespace vireska
