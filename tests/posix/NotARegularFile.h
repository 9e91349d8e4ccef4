#pragma once

// A file that is not a regular one, named `name` in `dir`: a FIFO, which a
// blocking open would wait on for ever. Empty when it cannot be made.
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

inline QString NotARegularFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}
