#pragma once

// Drops as a file manager makes them, sent straight to a window.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>
#include <QWidget>

// Drops a raw text/uri-list on the window, as a file manager does, offering
// `offered` with `modifiers` held (Shift proposes a move where one is
// offered). The action the window took, Qt::IgnoreAction (false) when it
// refused the drag or the drop.
inline Qt::DropAction Drop(QWidget* window, const QByteArray& uriList,
                           Qt::DropActions offered = Qt::CopyAction,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriList);
    QDragEnterEvent enter(QPoint(10, 10), offered, &mime, Qt::NoButton, modifiers);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(QPointF(10, 10), offered, &mime, Qt::NoButton, modifiers);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

inline QByteArray UriList(const QStringList& files)
{
    QByteArray list;
    for (const QString& f : files)
        list += QUrl::fromLocalFile(f).toEncoded() + "\r\n";
    return list;
}
