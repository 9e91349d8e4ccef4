#pragma once

#include "SampleList.h"
#include "ViewState.h"

#include <Qt>

#include <functional>

namespace vireska {

class Bitmap;

// One mouse press on the view. The left button samples the pixel under the
// mouse; two middle presses sample every pixel of the vertical or horizontal
// segment between them, top to bottom or left to right. `drawChart` runs
// after each sampling step, even a segment that added nothing; a slanted
// segment adds nothing and draws nothing. Presses off the picture are ignored.
void PressPictureView(const Bitmap* picture, ViewState& view, SampleList& samples,
                      Qt::MouseButtons buttons, int x, int y,
                      const std::function<void()>& drawChart);

} // namespace vireska
