#include "ui/PreviewPane.h"

#include "decoders/PictureFile.h"
#include "graphics/BitmapImage.h"
#include "graphics/ShrinkImage.h"
#include "picture/Bitmap.h"
#include "picture/InputFile.h"
#include "ui/DetachedWork.h"
#include "ui/FileName.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>

#include <exception>
#include <optional>

namespace vireska {

namespace {

// Another kind of picture (an icon), by Qt's readers, from the file opened
// already (a regular one): only once its header gave a size small enough for
// Qt to read and convert it on this thread alone (see ShrinkToFit), which
// every icon is, and at most that much for Qt to allocate, so that no header
// can claim memory a picture could not have. Nothing when `stop` was set
// before.
std::optional<QImage> ReadWithQt(std::FILE* file, const std::atomic<bool>& stop)
{
    static const bool limited = [] {
        QImageReader::setAllocationLimit(int(kMaxPixels * 4 >> 20)); // 32-bit pixels
        return true;
    }();
    (void)limited;
    QFile device;
    if (!device.open(fileno(file), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QImage();
    QImageReader reader(&device);
    const QSize size = reader.size();
    if (!size.isValid() || qsizetype(size.width()) * size.height() >= kQtConvertsAloneBelow)
        return QImage();
    if (stop.load())
        return std::nullopt;
    return reader.read();
}

} // namespace

std::optional<QImage> MakePreview(const QString& path, int side, const std::atomic<bool>& stop)
{
    const std::string fileName = CoreFileName(path);
    QImage image;
    try {
        const FilePtr file = OpenInputFile(fileName); // never blocks, regular files only
        Bitmap picture(PixelFormat::Bgr24);
        const std::optional<PictureKind> kind =
            ReadPicturePreview(file.get(), fileName, side, picture, &stop);
        if (!kind)
            return std::nullopt;
        if (*kind != PictureKind::Unsupported) {
            const QImage view = ImageOf(picture);
            image = ShrinkToFit(view, side);
            if (image.constBits() == view.constBits())
                image = image.copy(); // it fitted: still a view of the picture, which goes
        } else {
            std::optional<QImage> other = ReadWithQt(file.get(), stop);
            if (!other)
                return std::nullopt;
            image = ShrinkToFit(*other, side);
        }
    } catch (const std::exception&) {
        return QImage(); // what cannot be opened has no preview
    }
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
    const bool started =
        StartDetached([path, side = side_, stop = stop_, pane = QPointer<PreviewPane>(this)] {
            const std::optional<QImage> image = MakePreview(path, side, *stop);
            if (!image || stop->load())
                return;
            // Shown on the GUI thread, if the pane still wants it then.
            RunOnGuiThread([path, image = *image, stop, pane] {
                if (pane && !stop->load())
                    pane->Show(path, image);
            });
        });
    if (!started)
        Show(path, QImage()); // no thread to be had: no preview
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
