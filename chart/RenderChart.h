#pragma once

#include "chart/SampleList.h"

namespace vireska {

class Canvas;

// Paints the whole chart through `canvas`, its bitmap sized width x height: black
// background, one polyline per channel and one for brightness, dashed channel
// averages, and the read-out of the sample under `chartCursorX`.
void RenderChart(Canvas& canvas, int width, int height, const SampleList& samples,
                 int chartCursorX);

} // namespace vireska
