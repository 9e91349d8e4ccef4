#include "BitmapWidget.h"

#include "BitmapImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vireska {

namespace {

// Positions are logical pixels; with a scale factor they can be fractional,
// and the bitmap pixel under the mouse is the one they fall in.
QPoint PixelAt(const QMouseEvent* e)
{
    return {int(std::floor(e->position().x())), int(std::floor(e->position().y()))};
}

} // namespace

BitmapWidget::BitmapWidget(QWidget* parent, int x, int y, int width, int height)
    : QWidget(parent), picture_(PixelFormat::Rgb32, width, height), canvas_(picture_)
{
    setGeometry(x, y, width, height);
    setMouseTracking(true);
    // The bitmap is drawn over whatever lies beneath; where it does not
    // reach, the window's background shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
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
    const QPoint p = PixelAt(event);
    Q_EMIT MousePressed(event->buttons(), p.x(), p.y());
    update();
}

void BitmapWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = PixelAt(event);
    Q_EMIT MouseMoved(event->buttons(), p.x(), p.y());
    update();
}

} // namespace vireska
