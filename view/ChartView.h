#pragma once

#include "chart/SampleList.h"
#include "graphics/Canvas.h"

#include <QSize>

#include <cstdint>
#include <optional>

namespace vireska {

class Bitmap;

// The chart view: every sample plotted per channel with the averages, and
// the read-out of the sample under its cursor, the column the mouse was last
// at. It owns the cursor and is given the samples, its bitmap and its size
// once.
class ChartView {
public:
    ChartView(const SampleList& samples, Bitmap& target, CanvasCache& cache, QSize size);

    // The cursor follows the mouse, and the chart is drawn.
    void MouseMoved(int x);
    // Draws the chart for the samples and the cursor as they are now.
    void Render();

    int CursorX() const { return cursorX_; }
    // The sample the cursor reads out, if any: none left of the chart, and
    // past as many samples as columns, the newest in the cursor's column.
    std::optional<std::int64_t> CursorSample() const;

private:
    const SampleList& samples_;
    Bitmap& target_;
    CanvasCache& cache_;
    QSize size_;
    int cursorX_ = 0;
};

} // namespace vireska
