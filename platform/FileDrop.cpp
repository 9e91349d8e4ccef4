/*
 * Lets a window receive dropped local files. DragAcceptFiles attaches a DropFilter to the window,
 * which sees its drag events first, extracts the file names and passes them to the window's
 * WMDropFiles. The handler can then fetch names by index with DragQueryFileA.
 */
#include "FileDrop.h"

#include "ErrorHandler.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace vireska {

namespace {

// The local files of a drop, read from the raw uri-list so that a name's
// bytes reach the file system unchanged, whatever their encoding.
std::vector<std::string> LocalFiles(const QMimeData* mime)
{
    std::vector<std::string> names;
    if (mime->hasFormat(QStringLiteral("text/uri-list"))) {
        const QByteArray list = mime->data(QStringLiteral("text/uri-list"));
        for (QByteArray line : list.split('\n')) {
            // Trimming also removes the CR that ends each line of a uri-list, where '#' starts a
            // comment.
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
                names.emplace_back(bytes.constData(), std::size_t(bytes.size()));
        }
    }
    // Qt's own list is asked only when the raw one gave nothing; its names are encoded again by
    // Qt.
    if (names.empty()) {
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                names.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return names;
}

class DropFilter : public QObject {
public:
    static constexpr const char* kName = "vireska-file-drop";

    // As a child of the window the filter is deleted with it, and the object name is how
    // DragAcceptFiles finds it again.
    DropFilter(QWidget* window, DropFilesTarget* target) : QObject(window), target_(target)
    {
        setObjectName(QString::fromLatin1(kName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events both derive from QDropEvent, so one cast serves them.
            // Returning true keeps the event from the window's own handlers.
            auto* e = static_cast<QDropEvent*>(event);
            if (!LocalFiles(e->mimeData()).empty())
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            DropFiles drop{LocalFiles(e->mimeData())};
            if (drop.names.empty()) {
                e->ignore();
                return true;
            }
            e->acceptProposedAction();
            // `drop` lives only until the handler returns; names needed later must be copied.
            RunGuarded(static_cast<QWidget*>(watched), [&] { target_->WMDropFiles(drop); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    DropFilesTarget* target_;
};

} // namespace

void DragAcceptFiles(QWidget* window, bool accept)
{
    auto* target = dynamic_cast<DropFilesTarget*>(window);
    if (!target)
        return;
    const QString name = QString::fromLatin1(DropFilter::kName);
    // Deleting the earlier filter also uninstalls it, so repeated registration still gives one
    // WMDropFiles call for a drop, and accept = false leaves none.
    for (QObject* old : window->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly))
        delete old;
    window->setAcceptDrops(accept);
    if (accept)
        window->installEventFilter(new DropFilter(window, target));
}

unsigned DragQueryFileA(const DropFiles& drop, unsigned index, char* buffer, unsigned size)
{
    if (index >= drop.names.size())
        return 0;
    const std::string& name = drop.names[index];
    if (!buffer)
        return unsigned(name.size());
    if (size == 0)
        return 0;
    // size is at least 1 here, so the subtraction cannot wrap. A 10-byte name with size 8 gives 7
    // bytes, a zero and the result 7.
    const std::size_t n = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return unsigned(n);
}

} // namespace vireska
