#include "app/MainWindow.h"

#include "Credits.h"
#include "decoders/PictureFile.h"
#include "readout/DefaultFont.h"
#include "ui/BitmapWidget.h"
#include "ui/BusyCursor.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDrop.h"
#include "ui/FileName.h"
#include "ui/MessageBox.h"
#include "ui/PictureFileDialog.h"
#include "ui/StatusBar.h"
#include "view/ChartView.h"
#include "view/PictureView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <optional>

namespace vireska {

namespace {

// Design sizes, in logical pixels.
constexpr int kClientWidth = 673;
constexpr int kClientHeight = 324; // under the menu bar
constexpr int kStatusHeight = 19;
constexpr int kStatusPanelWidth = 150;
constexpr QPoint kScreenPos(192, 114);

// A drag that carries a local file is taken as a copy, or as a link where
// the source offers no copy; never as a move, which would tell the source
// that it may delete what it dragged. The file, when it is taken.
std::optional<std::string> AcceptLocalFile(QDropEvent* event)
{
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                     : Qt::IgnoreAction;
    std::optional<std::string> file;
    if (action != Qt::IgnoreAction)
        file = FirstDroppedFile(event->mimeData());
    if (!file) {
        event->ignore();
        return std::nullopt;
    }
    event->setDropAction(action);
    event->accept();
    return file;
}

} // namespace

MainWindow::MainWindow()
{
    setWindowTitle(QStringLiteral("Vireska"));
    setFont(DefaultFont());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    pictureWidget_ = new BitmapWidget(client, 0, 0, 330, 300);
    pictureWidget_->setObjectName(QStringLiteral("PictureWidget"));
    chartWidget_ = new BitmapWidget(client, 336, 0, 330, 300);
    chartWidget_->setObjectName(QStringLiteral("ChartWidget"));
    // Every handler runs guarded: an exception ends its event, never Qt's loop.
    auto guarded = [this](auto handler) {
        return [this, handler](auto... arguments) {
            RunGuarded(this, [&] { (this->*handler)(arguments...); });
        };
    };
    connect(pictureWidget_, &BitmapWidget::MousePressed, this,
            guarded(&MainWindow::PictureMousePressed));
    connect(pictureWidget_, &BitmapWidget::MouseMoved, this,
            guarded(&MainWindow::PictureMouseMoved));
    connect(chartWidget_, &BitmapWidget::MouseMoved, this,
            [guardedMove = guarded(&MainWindow::ChartMouseMoved)](Qt::MouseButtons, int x, int) {
                guardedMove(x);
            });

    status_ = new StatusBar(this, kStatusHeight, {kStatusPanelWidth, kStatusPanelWidth});
    status_->setObjectName(QStringLiteral("Status"));
    setStatusBar(status_);

    pictureView_ = std::make_unique<PictureView>(
        pictureWidget_->Shown(), pictureWidget_->DrawingCache(), pictureWidget_->width(),
        PictureView::Reports{.sample = [this](Color c) { Samples.Append(c); },
                             .samplingStepEnded = [this] { DrawChart(); },
                             .offsetShown = [this](QPoint offset) { ShowOffset(offset); }});
    chartView_ = std::make_unique<ChartView>(Samples, chartWidget_->Shown(),
                                             chartWidget_->DrawingCache(), chartWidget_->size());

    // Access keys marked explicitly, since Qt assigns none: the first free
    // letter of each caption on its level.
    pictureMenu_ = menuBar()->addMenu(QStringLiteral("&Obraz"));
    pictureMenu_->setObjectName(QStringLiteral("PictureMenu"));
    openAction_ = pictureMenu_->addAction(QStringLiteral("&Otwórz"));
    openAction_->setObjectName(QStringLiteral("OpenAction"));
    connect(openAction_, &QAction::triggered, this,
            [open = guarded(&MainWindow::OpenPicture)] { open(); });
    helpAction_ = menuBar()->addAction(QStringLiteral("&Pomoc"));
    helpAction_->setObjectName(QStringLiteral("HelpAction"));
    connect(helpAction_, &QAction::triggered, this,
            [help = guarded(&MainWindow::ShowHelp)] { help(); });
    setContextMenuPolicy(Qt::NoContextMenu);

    move(kScreenPos);
    resize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);

    // Nothing to turn on for double buffering: Qt paints every widget into
    // the window's backing store and puts it on screen whole.

    setAcceptDrops(true);
    RunGuarded(this, [this] { DrawChart(); });
}

MainWindow::~MainWindow() = default;

const ViewState& MainWindow::View() const
{
    return pictureView_->State();
}

int MainWindow::ChartCursorX() const
{
    return chartView_->CursorX();
}

QString MainWindow::HelpText()
{
    return QStringLiteral(
               "Program służy do określania interesującego zakresu kolorów na "
               "podstawie obrazka. Umożliwia przedstawienie zmienności charakterystyki ") +
           QStringLiteral("RGB dla wybranych punktów obrazu na wykresie. Określa maksymalne (oraz "
                          "maksymalne średnie) wartości dla poszczególnych kanałów.") +
           QStringLiteral("\n\n") + QStringLiteral("Autor: ") + QString::fromUtf8(VIRESKA_AUTHOR) +
           QStringLiteral("\ne-mail: ") + QString::fromUtf8(VIRESKA_EMAIL) +
           QStringLiteral("\nwww: ") + QString::fromUtf8(VIRESKA_WWW);
}

void MainWindow::OpenPicture()
{
    const std::optional<QString> file = AskForPictureFile(this, dialogFile_);
    if (!file)
        return;
    dialogFile_ = *file;
    LoadPicture(CoreFileName(*file));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptLocalFile(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptLocalFile(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Only the first file of a drop is opened.
    if (const std::optional<std::string> name = AcceptLocalFile(event))
        RunGuarded(this, [&] { OpenDroppedFile(*name); });
}

void MainWindow::OpenDroppedFile(const std::string& fileName)
{
    LoadPicture(fileName);
}

void MainWindow::LoadPicture(const std::string& fileName)
{
    PictureKind kind;
    {
        // Until the picture is on screen; an error unwinds past it before
        // its box opens.
        const BusyCursor busy;
        SourceBitmap = std::make_unique<Bitmap>(PixelFormat::Bgr24);
        pictureView_->SetPicture(SourceBitmap.get());
        // Decoded aside, so that a failure leaves SourceBitmap the new empty bitmap.
        auto picture = std::make_unique<Bitmap>(PixelFormat::Bgr24);
        kind = ReadPictureFile(fileName, *picture);
        SetPicture(std::move(picture));
        pictureWidget_->repaint();
    }
    if (kind == PictureKind::Unsupported)
        ShowMessage(this, QMessageBox::Information, QStringLiteral("Vireska"),
                    QStringLiteral("Można otwierać tylko pliki .jpg i .bmp."));
}

void MainWindow::SetPicture(std::unique_ptr<Bitmap> picture)
{
    SourceBitmap = std::move(picture);
    pictureView_->SetPicture(SourceBitmap.get());
    pictureView_->Reset();
    pictureView_->Render();
    pictureWidget_->update();
}

void MainWindow::PictureMouseMoved(Qt::MouseButtons buttons, int x, int y)
{
    pictureView_->MouseMoved(buttons, x, y);
}

void MainWindow::PictureMousePressed(Qt::MouseButtons buttons, int x, int y)
{
    // The held set decides, not which button caused the press.
    pictureView_->MousePressed(buttons, x, y);
}

void MainWindow::ShowHelp()
{
    ShowMessage(this, QMessageBox::Information, QStringLiteral("Opis programu"), HelpText());
}

void MainWindow::ChartMouseMoved(int x)
{
    // The widget repaints after every mouse event it reports.
    chartView_->MouseMoved(x);
}

void MainWindow::DrawChart()
{
    chartView_->Render();
    chartWidget_->update();
}

void MainWindow::ShowOffset(QPoint offset)
{
    status_->SetPanelText(0, QStringLiteral("Przesuniecie X: ") + QString::number(offset.x()));
    status_->SetPanelText(1, QStringLiteral("Przesuniecie Y: ") + QString::number(offset.y()));
}

} // namespace vireska
