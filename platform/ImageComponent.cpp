#include "ImageComponent.h"

#include "ErrorHandler.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vireska {

ShiftState ShiftState::From(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned f = 0;
    f |= buttons & Qt::LeftButton ? ssLeft : 0u;
    f |= buttons & Qt::RightButton ? ssRight : 0u;
    f |= buttons & Qt::MiddleButton ? ssMiddle : 0u;
    f |= modifiers & Qt::ShiftModifier ? ssShift : 0u;
    f |= modifiers & Qt::AltModifier ? ssAlt : 0u;
    f |= modifiers & Qt::ControlModifier ? ssCtrl : 0u;
    return ShiftState(f);
}

namespace {

// Positions are logical pixels; with a scale factor they can be fractional,
// and the bitmap pixel under the mouse is the one they fall in.
QPoint PixelAt(const QMouseEvent* e)
{
    return {int(std::floor(e->position().x())), int(std::floor(e->position().y()))};
}

MouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Other;
    }
}

} // namespace

ImageComponent::ImageComponent(QWidget* parent, int x, int y, int width, int height)
    : QWidget(parent), picture_(PixelFormat::Rgb32, width, height)
{
    setGeometry(x, y, width, height);
    setMouseTracking(true);
    // The bitmap is drawn over whatever lies beneath; where it does not
    // reach, the window's background shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ImageComponent::paintEvent(QPaintEvent*)
{
    const QImage image = picture_.ImageView();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void ImageComponent::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = PixelAt(event);
    const ShiftState shift = ShiftState::From(event->buttons(), event->modifiers());
    if (OnMouseDown)
        RunGuarded(window(), [&] { OnMouseDown(ButtonOf(event->button()), shift, p.x(), p.y()); });
    update();
}

void ImageComponent::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = PixelAt(event);
    const ShiftState shift = ShiftState::From(event->buttons(), event->modifiers());
    if (OnMouseMove)
        RunGuarded(window(), [&] { OnMouseMove(shift, p.x(), p.y()); });
    update();
}

} // namespace vireska
