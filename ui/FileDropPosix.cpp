#include "ui/FileDrop.h"

#include "ui/FileName.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

namespace vireska {

std::optional<std::string> FirstDroppedFile(const QMimeData* mime)
{
    if (!mime)
        return std::nullopt;
    // Read from the raw uri-list, so that a name's bytes reach the file
    // system unchanged: QUrl would decode them as UTF-8.
    if (mime->hasFormat(QStringLiteral("text/uri-list"))) {
        const QByteArray list = mime->data(QStringLiteral("text/uri-list"));
        for (QByteArray line : list.split('\n')) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith('#') || !line.toLower().startsWith("file:"))
                continue;
            QByteArray path = line.mid(5);
            if (path.startsWith("//")) {
                const qsizetype slash = path.indexOf('/', 2); // skip the host part
                if (slash < 0)
                    continue;
                path = path.mid(slash);
            }
            const QByteArray bytes = QByteArray::fromPercentEncoding(path);
            if (!bytes.isEmpty())
                return std::string(bytes.constData(), std::size_t(bytes.size()));
        }
    }
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return CoreFileName(url.toLocalFile());
    return std::nullopt;
}

} // namespace vireska
