// A drag source of another program for the end-to-end runs: a window that,
// pressed, drags the file named on its command line, offered as a copy, and
// prints what the target did with it ("copy", "link", "move" or "ignore").
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QString file) : file_(std::move(file))
    {
        setWindowTitle(QStringLiteral("drag source"));
        resize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkGreen); }

    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file_)});
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        const char* name = done == Qt::CopyAction   ? "copy"
                           : done == Qt::LinkAction ? "link"
                           : done == Qt::MoveAction ? "move"
                                                    : "ignore";
        std::printf("%s\n", name);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

private:
    QString file_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vireska-drag-source"));
    // The arguments as Qt reads them: on Windows from the UTF-16 command line.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: drag_source FILE\n");
        return 2;
    }
    DragSource source(arguments.at(1));
    source.show();
    return app.exec();
}
