#pragma once

// A file that is not a regular one, with the extension of `name`, in `dir`:
// the console device, which Windows finds under CON with any extension in
// any folder.
#include <QFileInfo>
#include <QTemporaryDir>

inline QString NotARegularFile(const QTemporaryDir& dir, const QString& name)
{
    return dir.filePath(QStringLiteral("CON.") + QFileInfo(name).suffix());
}
