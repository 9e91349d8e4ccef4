#include "OpenPictureDialog.h"

#include "Bitmap.h"
#include "BitmapImage.h"
#include "PictureFile.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

namespace vireska {

namespace {

constexpr int kPreviewSide = 200;

QImage ReadWithQt(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kPreviewSide || size.height() > kPreviewSide)) {
        // Decoding at the smaller size keeps big pictures quick.
        reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    }
    return reader.read();
}

QImage ReadPreview(const QString& path)
{
    const std::string fileName = QFile::encodeName(path).toStdString();
    if (KindOf(fileName) == PictureKind::Unsupported)
        return ReadWithQt(path);
    try {
        Bitmap picture(PixelFormat::Bgr24);
        ReadPictureFile(fileName, picture);
        return ImageOf(picture).copy();
    } catch (const std::exception&) {
        return {};
    }
}

void ShowPreview(QLabel* pane, const QString& path)
{
    QImage image = ReadPreview(path);
    // Only the preview is scaled, never the picture itself.
    if (image.width() > kPreviewSide || image.height() > kPreviewSide)
        image =
            image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) {
        pane->setPixmap({});
        pane->setText(QStringLiteral("(brak podglądu)"));
        return;
    }
    pane->setPixmap(QPixmap::fromImage(image));
}

} // namespace

QStringList OpenPictureDialog::Filters()
{
    return {
        QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"),
        QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"),
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Icons (*.ico)"),
        QStringLiteral("Enhanced Metafiles (*.emf)"),
        QStringLiteral("Metafiles (*.wmf)"),
    };
}

bool OpenPictureDialog::Execute(QWidget* owner)
{
    QFileDialog dialog(owner);
    // Qt's own dialog, so that the preview pane can be placed inside it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(InitialDir);
    dialog.setNameFilters(Filters());
    dialog.setObjectName(QStringLiteral("Open"));
    dialog.resize(820, 460);

    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(kPreviewSide + 8, kPreviewSide + 8);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { ShowPreview(preview, path); });

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}

} // namespace vireska
