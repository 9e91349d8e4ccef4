#include "ui/BitmapWidget.h"

#include "graphics/BitmapImage.h"
#include "readout/DefaultFont.h"
#include "ui/WindowPointer.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vireska {

namespace {

// The logical pixel of a coordinate in device pixels at a whole ratio b.
// Pixel n covers [n, n + 1); a coordinate exactly halfway between two is the
// later one's: sway 1.7 places a floating window it centres at a half
// pixel, draws it at the whole pixel below and reports the pointer from the
// half, so the pointer on drawn pixel n arrives as n - 0.5. Nothing else
// sends exact halves: X11 sends whole device pixels, and a real pointer's
// fractions land there once in 256 positions.
int PixelOf(qreal device, qreal b)
{
    const qreal whole = std::floor(device);
    // Within rounding of the division by b, far below a Wayland position's
    // 1/256 step.
    const bool halfway = std::abs(device - whole - 0.5) < 1.0 / 4096;
    return int(std::floor((whole + (halfway ? 1 : 0)) / b));
}

// The bitmap pixel under the mouse. Qt rounds the widget's own position()
// to whole logical pixels, which at a ratio of b picks the next pixel from
// half a pixel on, so the window's exact position is used instead.
QPoint PixelAt(const QWidget* widget, const WindowPointer* window, const QMouseEvent* e)
{
    const qreal b = widget->devicePixelRatioF();
    const QPointF p = ((window ? window->ScenePosition(e) : e->scenePosition()) -
                       QPointF(widget->mapTo(widget->window(), QPoint(0, 0)))) *
                      b;
    return {PixelOf(p.x(), b), PixelOf(p.y(), b)};
}

} // namespace

BitmapWidget::BitmapWidget(QWidget* parent, int x, int y, int width, int height)
    : QWidget(parent), shown_(PixelFormat::Rgb32, width, height), cache_(DefaultFont())
{
    setGeometry(x, y, width, height);
    setMouseTracking(true);
}

void BitmapWidget::paintEvent(QPaintEvent*)
{
    const QImage image = ImageOf(shown_);
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void BitmapWidget::showEvent(QShowEvent*)
{
    windowPointer_ = WindowPointer::Follow(this);
}

void BitmapWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = PixelAt(this, windowPointer_, event);
    Q_EMIT MousePressed(event->buttons(), p.x(), p.y());
    update();
}

void BitmapWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = PixelAt(this, windowPointer_, event);
    Q_EMIT MouseMoved(event->buttons(), p.x(), p.y());
    update();
}

} // namespace vireska
