#include "MainWindow.h"

#include "BitmapWidget.h"
#include "Credits.h"
#include "DefaultFont.h"
#include "ErrorGuard.h"
#include "FileDrop.h"
#include "MessageBox.h"
#include "PictureFile.h"
#include "PictureView.h"
#include "RenderChart.h"
#include "SamplingGestures.h"
#include "StatusBar.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

namespace vireska {

namespace {

// Design sizes, in logical pixels.
constexpr int kClientWidth = 673;
constexpr int kClientHeight = 324; // under the menu bar
constexpr int kStatusHeight = 19;
constexpr int kStatusPanelWidth = 150;
constexpr QPoint kScreenPos(192, 114);

// Accepts a drag that carries a local file, refuses any other.
void AcceptLocalFile(QDropEvent* event)
{
    if (FirstDroppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace

MainWindow::MainWindow()
{
    setWindowTitle(QStringLiteral("Vireska"));
    setFont(DefaultFont());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    PictureWidget = new BitmapWidget(client, 0, 0, 330, 300);
    PictureWidget->setObjectName(QStringLiteral("PictureWidget"));
    ChartWidget = new BitmapWidget(client, 336, 0, 330, 300);
    ChartWidget->setObjectName(QStringLiteral("ChartWidget"));
    // Every handler runs guarded: an exception ends its event, never Qt's loop.
    connect(PictureWidget, &BitmapWidget::MousePressed, this,
            [this](Qt::MouseButtons b, int x, int y) {
                RunGuarded(this, [&] { PictureMousePressed(b, x, y); });
            });
    connect(PictureWidget, &BitmapWidget::MouseMoved, this,
            [this](Qt::MouseButtons b, int x, int y) {
                RunGuarded(this, [&] { PictureMouseMoved(b, x, y); });
            });
    connect(ChartWidget, &BitmapWidget::MouseMoved, this, [this](Qt::MouseButtons, int x, int) {
        RunGuarded(this, [&] { ChartMouseMoved(x); });
    });

    Status = new StatusBar(this, kStatusHeight, {kStatusPanelWidth, kStatusPanelWidth});
    Status->setObjectName(QStringLiteral("Status"));
    setStatusBar(Status);

    // Access keys marked explicitly, since Qt assigns none: the first free
    // letter of each caption on its level.
    PictureMenu = menuBar()->addMenu(QStringLiteral("&Obraz"));
    PictureMenu->setObjectName(QStringLiteral("PictureMenu"));
    OpenAction = PictureMenu->addAction(QStringLiteral("&Otwórz"));
    OpenAction->setObjectName(QStringLiteral("OpenAction"));
    connect(OpenAction, &QAction::triggered, this,
            [this] { RunGuarded(this, [this] { OpenPicture(); }); });
    HelpAction = menuBar()->addAction(QStringLiteral("&Pomoc"));
    HelpAction->setObjectName(QStringLiteral("HelpAction"));
    connect(HelpAction, &QAction::triggered, this,
            [this] { RunGuarded(this, [this] { ShowHelp(); }); });
    setContextMenuPolicy(Qt::NoContextMenu);

    move(kScreenPos);
    resize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);

    // Qt paints every widget into the window's backing store and puts it on
    // screen whole: painting is double-buffered, as long as no widget paints
    // on screen directly.
    setAttribute(Qt::WA_PaintOnScreen, false);
    OpenDialog.InitialDir = QCoreApplication::applicationDirPath();
    setAcceptDrops(true);
    RunGuarded(this, [this] { DrawChart(); });
}

QString MainWindow::HelpText()
{
    return QStringLiteral(
               "Program służy do określania interesującego zakresu kolorów na "
               "podstawie obrazka. Umożliwia przedstawienie zmienności charakterystyki ") +
           QStringLiteral("RGB dla wybranych punktów obrazu na wykresie. Określa maksymalne (oraz "
                          "maksymalne średnie) wartości dla poszczególnych kanałów.") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Autor: ") +
           QString::fromUtf8(VIRESKA_AUTHOR) + QStringLiteral("\r\ne-mail: ") +
           QString::fromUtf8(VIRESKA_EMAIL) + QStringLiteral("\r\nwww: ") +
           QString::fromUtf8(VIRESKA_WWW);
}

void MainWindow::OpenPicture()
{
    if (OpenDialog.Execute(this))
        LoadPicture(OpenDialog.FileName);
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
    const std::optional<std::string> name = FirstDroppedFile(event->mimeData());
    if (!name) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    RunGuarded(this, [&] { OpenDroppedFile(*name); });
}

void MainWindow::OpenDroppedFile(const std::string& fileName)
{
    LoadPicture(fileName);
}

void MainWindow::LoadPicture(const std::string& fileName)
{
    SourceBitmap = std::make_unique<Bitmap>(PixelFormat::Bgr24);
    // Decoded aside, so that a failure leaves SourceBitmap the new empty bitmap.
    auto picture = std::make_unique<Bitmap>(PixelFormat::Bgr24);
    const PictureKind kind = ReadPictureFile(fileName, *picture);
    SourceBitmap = std::move(picture);
    View = ViewState{};
    // The view bitmap takes the picture's size; the render at (0, 0) right
    // after fills it with the picture's visible part, so copying the pixels
    // here as well would only be done twice.
    PictureWidget->Picture().SetSize(SourceBitmap->Width(), SourceBitmap->Height());
    PictureMouseMoved(Qt::NoButton, 0, 0);
    PictureWidget->update();
    if (kind == PictureKind::Unsupported)
        ShowMessage(this, QMessageBox::Information, QStringLiteral("Vireska"),
                    QString::fromUtf8(kUnsupportedPictureText));
}

void MainWindow::PictureMouseMoved(Qt::MouseButtons buttons, int x, int y)
{
    MovePictureView(SourceBitmap.get(), View, PictureWidget->PictureCanvas(),
                    PictureWidget->width(), buttons, x, y,
                    [this](int panel, const QString& text) { Status->SetPanelText(panel, text); });
}

void MainWindow::PictureMousePressed(Qt::MouseButtons buttons, int x, int y)
{
    // The held set decides, not which button caused the press.
    PressPictureView(SourceBitmap.get(), View, Samples, buttons, x, y, [this] { DrawChart(); });
}

void MainWindow::ShowHelp()
{
    ShowMessage(this, QMessageBox::Information, QStringLiteral("Opis programu"), HelpText());
}

void MainWindow::ChartMouseMoved(int x)
{
    ChartCursorX = x;
    DrawChart();
}

void MainWindow::DrawChart()
{
    RenderChart(ChartWidget->PictureCanvas(), ChartWidget->width(), ChartWidget->height(), Samples,
                ChartCursorX);
    ChartWidget->update();
}

} // namespace vireska
