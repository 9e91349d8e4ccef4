#pragma once

#include "Bitmap.h"
#include "ShiftState.h"

#include <QWidget>

#include <functional>

namespace vireska {

// An image component: shows its bitmap unscaled at its own top-left corner,
// clipped to its own area, and reports mouse presses and moves in its own
// integer coordinates. While a button is held the moves keep coming even
// outside it (Qt grabs the mouse for the widget that took the press).
class ImageComponent : public QWidget {
public:
    ImageComponent(QWidget* parent, int x, int y, int width, int height);

    // The shown bitmap, 32-bit; pixels beyond the component are never stored.
    Bitmap& Picture() { return picture_; }

    std::function<void(MouseButton, ShiftState, int x, int y)> OnMouseDown;
    std::function<void(ShiftState, int x, int y)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Bitmap picture_;
};

} // namespace vireska
