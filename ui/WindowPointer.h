#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>

class QMouseEvent;
class QWidget;

namespace vireska {

// Where the pointer is in a widget's window, exactly, for the mouse event
// the widget handles. Qt gives the first mouse event after the pointer
// entered a widget the scene position of the enter event, which it maps from
// the global position through the window's position rounded to logical
// pixels (the two events share their point): with a window at an odd device
// position and two device pixels a pixel, half a pixel off, so that the
// first device row or column of a block reads the pixel before. The
// window's own event, which its widgets' events are made from, holds the
// platform's exact position: it is kept as it passes.
class WindowPointer : public QObject {
public:
    // The one that keeps the positions of the widget's window, made on its
    // first call for that window; null while the widget has no window yet.
    // It lives as long as the window.
    static const WindowPointer* Follow(QWidget* widget);
    // The exact position of `event`, which a widget of the window handles,
    // in the window: the kept one where it belongs to this event, else the
    // event's.
    QPointF ScenePosition(const QMouseEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    QEvent::Type type_ = QEvent::None;
    quint64 timestamp_ = 0;
    QPointF scene_;
};

} // namespace vireska
