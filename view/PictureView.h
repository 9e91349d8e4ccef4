#pragma once

#include "Canvas.h"
#include "Color.h"
#include "ViewState.h"

#include <QString>
#include <Qt>

#include <functional>
#include <memory>

namespace vireska {

class Bitmap;

// The picture view: the working picture shown unscaled at its offset in the
// view's bitmap, dragged with the right button, with a read-out box of the
// colour under the mouse and the offset in the status panels; left presses
// sample a pixel, two middle presses every pixel of a vertical or horizontal
// segment. It owns the view state and reaches the picture, its bitmap and
// whoever hears of samples, chart redraws and status texts, all given once.
class PictureView {
public:
    struct Reports {
        std::function<void(Color)> sample;
        // After each sampling step, even a segment that added nothing.
        std::function<void()> drawChart;
        std::function<void(int panel, const QString& text)> status;
    };

    // `picture` is the owner's working picture, absent or replaced as it
    // likes; the read-out box sits against `componentWidth`.
    PictureView(const std::unique_ptr<Bitmap>& picture, Bitmap& target, CanvasCache& cache,
                int componentWidth, Reports reports);

    // A freshly loaded picture: the view state starts afresh and the view's
    // bitmap takes the picture's size.
    void Reset();
    // Draws the view as for the mouse at its top-left corner, as a load does.
    void Render() { MouseMoved(Qt::NoButton, 0, 0); }

    // A move off the picture changes nothing.
    void MouseMoved(Qt::MouseButtons buttons, int x, int y);
    // A slanted segment adds nothing and draws no chart; presses off the
    // picture are ignored.
    void MousePressed(Qt::MouseButtons buttons, int x, int y);

    const ViewState& State() const { return state_; }
    // For tests that start from a given offset or a pending segment.
    ViewState& State() { return state_; }

private:
    // Whether view position (x, y) lies on the picture; never without one.
    bool Inside(int x, int y) const;

    const std::unique_ptr<Bitmap>& picture_;
    Bitmap& target_;
    CanvasCache& cache_;
    int componentWidth_;
    Reports reports_;
    ViewState state_;
};

} // namespace vireska
