#include "BitmapWidget.h"

#include "BitmapImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vireska {

namespace {

// The bitmap pixel under the mouse. At a device-pixel ratio of b a logical
// pixel is b device pixels wide, and the device position / b falls inside
// it; Qt rounds the widget's own position() to whole logical pixels, which
// picks the next pixel from half a pixel on, so the window's exact position
// is used instead.
QPoint PixelAt(const QWidget* widget, const QMouseEvent* e)
{
    const QPointF p = e->scenePosition() - QPointF(widget->mapTo(widget->window(), QPoint(0, 0)));
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

} // namespace

BitmapWidget::BitmapWidget(QWidget* parent, int x, int y, int width, int height)
    : QWidget(parent), picture_(PixelFormat::Rgb32, width, height)
{
    setGeometry(x, y, width, height);
    setMouseTracking(true);
}

void BitmapWidget::paintEvent(QPaintEvent*)
{
    const QImage image = ImageOf(picture_);
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void BitmapWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = PixelAt(this, event);
    Q_EMIT MousePressed(event->buttons(), p.x(), p.y());
    update();
}

void BitmapWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = PixelAt(this, event);
    Q_EMIT MouseMoved(event->buttons(), p.x(), p.y());
    update();
}

} // namespace vireska
