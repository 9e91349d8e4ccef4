#include "PreviewPane.h"

#include "Bitmap.h"
#include "BitmapImage.h"
#include "PictureFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <optional>

namespace vireska {

namespace {

QImage ReadWithQt(const QString& path, int side)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > side || size.height() > side)) {
        // Decoding at the smaller size keeps big pictures quick.
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace

std::optional<QImage> MakePreview(const QString& path, int side, const std::atomic<bool>& stop)
{
    const std::string fileName = QFile::encodeName(path).toStdString();
    QImage image;
    try {
        Bitmap picture(PixelFormat::Bgr24);
        const std::optional<PictureKind> kind = ReadPicturePreview(fileName, side, picture, &stop);
        if (!kind)
            return std::nullopt;
        image =
            *kind == PictureKind::Unsupported ? ReadWithQt(path, side) : ImageOf(picture).copy();
    } catch (const std::exception&) {
        return QImage(); // what cannot be opened has no preview
    }
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

PreviewPane::PreviewPane(int side, QWidget* parent) : QLabel(parent), side_(side) {}

PreviewPane::~PreviewPane()
{
    if (stop_)
        stop_->store(true);
}

void PreviewPane::ShowPreviewOf(const QString& path)
{
    if (stop_)
        stop_->store(true); // the one before is no longer wanted
    stop_ = std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start(
        [path, side = side_, stop = stop_, pane = QPointer<PreviewPane>(this)] {
            if (stop->load())
                return; // overtaken while it waited for a thread
            const std::optional<QImage> image = MakePreview(path, side, *stop);
            if (!image || stop->load())
                return;
            // Shown on the GUI thread, if the pane still wants it then. The
            // application outlives the pool's work: it waits for it on exit.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [path, image = *image, stop, pane] {
                    if (pane && !stop->load())
                        pane->Show(path, image);
                },
                Qt::QueuedConnection);
        });
}

void PreviewPane::Show(const QString& path, const QImage& image)
{
    if (image.isNull()) {
        setPixmap({});
        setText(QStringLiteral("(brak podglądu)"));
    } else {
        setPixmap(QPixmap::fromImage(image));
    }
    Q_EMIT PreviewShown(path);
}

} // namespace vireska
