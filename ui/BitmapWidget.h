#pragma once

#include "graphics/Canvas.h"
#include "picture/Bitmap.h"

#include <QPointer>
#include <QWidget>

namespace vireska {

class WindowPointer;

// Shows a bitmap unscaled at its own top-left corner, clipped to its own
// area, and reports mouse presses and moves in its own integer coordinates
// with the buttons held at that moment (a press includes its own button).
// Every press counts: Qt delivers the second press of a double click only as
// a double click, which QWidget passes on as a press.
// While a button is held the moves keep coming even outside it (Qt grabs the
// mouse for the widget that took the press). It repaints after every press
// and move it reports, whatever its receivers drew on its bitmap.
class BitmapWidget : public QWidget {
    Q_OBJECT
public:
    BitmapWidget(QWidget* parent, int x, int y, int width, int height);

    // The shown bitmap, 32-bit; pixels beyond the widget are never stored.
    Bitmap& Shown() { return shown_; }
    // What drawing on the bitmap keeps between passes: a new Canvas on
    // Shown() with this cache is one pass.
    CanvasCache& DrawingCache() { return cache_; }

Q_SIGNALS:
    void MousePressed(Qt::MouseButtons buttons, int x, int y);
    void MouseMoved(Qt::MouseButtons buttons, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Bitmap shown_;
    CanvasCache cache_;
    QPointer<const WindowPointer> windowPointer_; // its window's, once shown
};

} // namespace vireska
