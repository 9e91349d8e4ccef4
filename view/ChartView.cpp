/*
 * Keeps the mouse's last column and redraws the chart from the live sample list, so appended
 * samples show at the next Render.
 */
#include "view/ChartView.h"

#include "chart/ChartStatistics.h"
#include "chart/RenderChart.h"
#include "picture/Bitmap.h"

namespace vireska {

ChartView::ChartView(const SampleList& samples, Bitmap& target, CanvasCache& cache, QSize size)
    : samples_(samples), target_(target), cache_(cache), size_(size)
{
}

void ChartView::MouseMoved(int x)
{
    // Stored unclamped: a column outside the chart reaches RenderChart and CursorIndex as it is.
    cursorX_ = x;
    Render();
}

void ChartView::Render()
{
    Canvas canvas(target_, cache_);
    RenderChart(canvas, size_.width(), size_.height(), samples_, cursorX_);
}

std::optional<std::int64_t> ChartView::CursorSample() const
{
    if (samples_.Empty())
        return std::nullopt;
    return ChartLayout(size_.width(), samples_.Count()).CursorIndex(cursorX_);
}

} // namespace vireska
