#include "ui/FileDrop.h"

#include "ui/FileName.h"

#include <QMimeData>
#include <QUrl>

namespace vireska {

// Windows names are UTF-16, which Qt's URLs carry whole: the name a file URL
// gives (C:/..., or //server/share/... for a network folder) is the name.
std::optional<std::string> FirstDroppedFile(const QMimeData* mime)
{
    if (!mime)
        return std::nullopt;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return CoreFileName(url.toLocalFile());
    return std::nullopt;
}

} // namespace vireska
