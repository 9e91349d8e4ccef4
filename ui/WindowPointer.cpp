#include "ui/WindowPointer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace vireska {

const WindowPointer* WindowPointer::Follow(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    if (!window)
        return nullptr;
    if (const auto* kept = window->findChild<WindowPointer*>(QString(), Qt::FindDirectChildrenOnly))
        return kept;
    // A child of the window, gone with it: a window made anew is followed
    // again when the widget is next shown.
    auto* pointer = new WindowPointer(window);
    window->installEventFilter(pointer);
    return pointer;
}

bool WindowPointer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        type_ = mouse->type();
        timestamp_ = mouse->timestamp();
        scene_ = mouse->scenePosition();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QPointF WindowPointer::ScenePosition(const QMouseEvent* event) const
{
    // The widget's event is made from the window's with the same kind and
    // time; one sent to the widget alone (a test's) has no window event.
    if (type_ == event->type() && timestamp_ == event->timestamp() &&
        std::abs(scene_.x() - event->scenePosition().x()) <= 1 &&
        std::abs(scene_.y() - event->scenePosition().y()) <= 1)
        return scene_;
    return event->scenePosition();
}

} // namespace vireska
