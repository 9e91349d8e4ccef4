/*
 * Runs Qt's file dialog with a preview label fitted into its layout and passes the choice back
 * through the object's fields. Execute reads InitialDir before the dialog opens and writes
 * FileName only after a confirmed choice, so a cancel leaves the earlier name. Each change of the
 * current file goes straight to the pane, a child that goes with the dialog.
 */
#include "OpenPictureDialog.h"

#include "PreviewPane.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>

namespace vireska {

namespace {

constexpr int kPreviewSide = 200;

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

    auto* preview = new PreviewPane(kPreviewSide, &dialog);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(kPreviewSide + 8, kPreviewSide + 8);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A new column after the last, spanning all rows; if the layout is no grid, the pane stays a
    // child outside it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PreviewPane::ShowPreviewOf);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}

} // namespace vireska
