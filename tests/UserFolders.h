#pragma once

// The user's folders as the desktop names them, for a test of where the open
// dialog starts.
#include <QByteArray>
#include <QFile>
#include <QString>

// Makes `configHome` the user's configuration folder (XDG_CONFIG_HOME) with
// a user-dirs.dirs that names `pictures` the pictures folder, as
// xdg-user-dirs writes it.
inline bool NamePicturesFolder(const QString& configHome, const QString& pictures)
{
    QFile dirs(configHome + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    dirs.close();
    return qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
}
