#include "ui/WindowPointer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace vireska {

namespace {

WindowPointer* Of(const QWindow* window)
{
    return window ? window->findChild<WindowPointer*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

void WindowPointer::Follow(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    if (!window || Of(window))
        return;
    // A child of the window, gone with it: a window made anew is followed
    // again when the widget is next shown.
    window->installEventFilter(new WindowPointer(window));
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

QPointF WindowPointer::ScenePosition(const QWidget* widget, const QMouseEvent* event)
{
    const WindowPointer* kept = Of(widget->window()->windowHandle());
    // The widget's event is made from the window's with the same kind and
    // time; one sent to the widget alone (a test's) has no window event.
    if (kept && kept->type_ == event->type() && kept->timestamp_ == event->timestamp() &&
        std::abs(kept->scene_.x() - event->scenePosition().x()) <= 1 &&
        std::abs(kept->scene_.y() - event->scenePosition().y()) <= 1)
        return kept->scene_;
    return event->scenePosition();
}

} // namespace vireska
