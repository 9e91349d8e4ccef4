#pragma once

#include <QString>

#include <string>

namespace vireska {

// A file name as the picture core takes it: UTF-8. That is how Qt spells
// names to Linux, and on Windows the core turns it into UTF-16 itself;
// QFile::encodeName would give Windows' ANSI code page, which cannot spell
// every name.
inline std::string CoreFileName(const QString& path)
{
    return path.toUtf8().toStdString();
}

} // namespace vireska
