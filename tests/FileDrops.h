#pragma once

// Drops as a file manager makes them, sent straight to a window.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

// Drops a raw text/uri-list on the window, as a file manager does.
inline bool Drop(QWidget* window, const QByteArray& uriList)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriList);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

inline QByteArray UriList(const QStringList& files)
{
    QByteArray list;
    for (const QString& f : files)
        list += QUrl::fromLocalFile(f).toEncoded() + "\r\n";
    return list;
}
