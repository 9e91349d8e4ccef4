/*
 * Turns a press into picture coordinates and appends the pixels it picks to the samples, keeping a
 * half-made segment in the view state between calls.
 */
#include "SamplingGestures.h"

#include "Bitmap.h"
#include "PictureView.h"

namespace vireska {

void PressPictureView(const Bitmap* picture, ViewState& view, SampleList& samples,
                      Qt::MouseButtons buttons, int x, int y,
                      const std::function<void()>& drawChart)
{
    if (!InsidePicture(picture, view, x, y))
        return;
    const QPoint at = QPoint(x, y) - view.ViewOffset;
    if (buttons & Qt::LeftButton) {
        samples.Append(RowRead(*picture, at.x(), at.y()));
        drawChart();
    }
    if (!(buttons & Qt::MiddleButton))
        return;
    if (!view.LinePending()) {
        view.LineStart = at;
        return;
    }
    view.LineEnd = at;
    const QPoint a = view.LineStart, b = view.LineEnd;
    if (a.x() == b.x()) { // first, so that a second press on the same pixel counts as vertical
        // Runs downwards only: from y 3 to 5 it appends three pixels, from 5 to 3 none, though the
        // chart is still drawn.
        for (int py = a.y(); py <= b.y(); ++py)
            samples.Append(picture->Pixel(a.x(), py));
        drawChart();
    } else if (a.y() == b.y()) {
        for (int px = a.x(); px <= b.x(); ++px)
            samples.Append(picture->Pixel(px, a.y()));
        drawChart();
    }
    // Cleared after a slanted segment too, so the next middle press starts a new one.
    view.LineStart = kNoPoint;
    view.LineEnd = kNoPoint;
}

} // namespace vireska
