#include "ui/PictureFileDialog.h"

#include "ui/DialogSettings.h"
#include "ui/PreviewPane.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace vireska {

namespace {

constexpr int kPreviewSide = 200;
// Wide enough for a folder of photos to read whole: names of some 40
// letters, size, type and date, beside the places and the preview.
constexpr QSize kDialogSize(1040, 520);

// The detail view's columns fitted to the folder's entries once they are
// there; the name takes what the others leave, and the user may still
// drag them.
void FitColumns(QTreeView* view)
{
    QHeaderView* header = view->header();
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
        view->resizeColumnToContents(column);
        others += header->sectionSize(column);
    }
    const int room = view->viewport()->width() - others;
    view->resizeColumnToContents(0);
    if (header->sectionSize(0) < room)
        header->resizeSection(0, room);
}

// What a dialog may have taken from another Qt program's saved state
// (where the system gives no way to keep it from reading it: the Windows
// registry), set back to a fresh dialog's.
void ForgetOtherProgramsState(QFileDialog& dialog)
{
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setHistory({});
    dialog.setSidebarUrls({QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())});
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        for (int column = 0; column < header->count(); ++column) {
            header->setSectionHidden(column, false);
            header->moveSection(header->visualIndex(column), column);
        }
    }
}

QStringList Filters()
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

QString FirstFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

} // namespace

std::optional<QString> AskForPictureFile(QWidget* owner, const QString& lastFile)
{
    const DialogSettingsGuard keepNoSettings; // ends after the dialog
    QFileDialog dialog(owner);
    // Qt's own dialog, so that the preview pane can be placed inside it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ForgetOtherProgramsState(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(lastFile.isEmpty() ? FirstFolder() : QFileInfo(lastFile).absolutePath());
    dialog.setNameFilters(Filters());
    dialog.setObjectName(QStringLiteral("Open"));
    dialog.resize(kDialogSize);
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (details && details->model()) {
        const QAbstractItemModel* files = details->model();
        // Types and dates arrive after the names, from Qt's file-information
        // thread: the columns are fitted again once a batch has come in.
        auto* fit = new QTimer(details);
        fit->setSingleShot(true);
        QObject::connect(fit, &QTimer::timeout, details, [details] { FitColumns(details); });
        auto later = [fit] { fit->start(0); };
        QObject::connect(files, &QAbstractItemModel::rowsInserted, fit, later);
        QObject::connect(files, &QAbstractItemModel::dataChanged, fit, later);
        QObject::connect(files, &QAbstractItemModel::layoutChanged, fit, later);
    }

    auto* preview = new PreviewPane(kPreviewSide, &dialog);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(kPreviewSide + 8, kPreviewSide + 8);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PreviewPane::ShowPreviewOf);
    if (!lastFile.isEmpty()) {
        dialog.selectFile(lastFile);
        // Selecting a file by name does not make it the current one.
        preview->ShowPreviewOf(lastFile);
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace vireska
