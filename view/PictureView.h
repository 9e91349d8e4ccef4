#pragma once

#include "Color.h"
#include "ViewState.h"

#include <QString>
#include <Qt>

#include <functional>

namespace vireska {

class Bitmap;
class Canvas;

// Where the view writes its two status panels.
using StatusSink = std::function<void(int panel, const QString& text)>;

// Whether view position (x, y) lies on the picture; never when there is no
// picture or it is empty.
bool InsidePicture(const Bitmap* picture, const ViewState& view, int x, int y);

// The colour at picture (px, py), read from the row's bytes: blue, green, red.
Color RowRead(const Bitmap& picture, int px, int py);

// One mouse move over the view: drags the picture with the right button,
// redraws it through `viewCanvas` (on the view's bitmap) at its offset with a pending line gesture,
// shows the colour under the mouse in a read-out box placed against the
// component's width, and reports the offset to `status`. Moves off the
// picture change nothing.
void MovePictureView(const Bitmap* picture, ViewState& view, Canvas& viewCanvas, int componentWidth,
                     Qt::MouseButtons buttons, int x, int y, const StatusSink& status);

} // namespace vireska
