#include "kodMainForm.h"

#include "Canvas.h"
#include "Credits.h"
#include "ErrorHandler.h"
#include "ImageComponent.h"
#include "MessageBox.h"
#include "PictureFile.h"
#include "PictureView.h"
#include "RenderChart.h"
#include "SamplingGestures.h"
#include "StatusBar.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace vireska {

namespace {

// Design sizes, in logical pixels.
constexpr int kClientWidth = 673;
constexpr int kClientHeight = 324; // under the menu bar
constexpr int kStatusHeight = 19;
constexpr int kStatusPanelWidth = 150;
constexpr QPoint kScreenPos(192, 114);

} // namespace

TMainForm::TMainForm()
{
    setWindowTitle(QStringLiteral("Vireska"));
    setFont(DefaultFont());

    auto* client = new QWidget(this);
    setCentralWidget(client);
    Paint = new ImageComponent(client, 0, 0, 330, 300);
    Paint->setObjectName(QStringLiteral("Paint"));
    Wykres = new ImageComponent(client, 336, 0, 330, 300);
    Wykres->setObjectName(QStringLiteral("Wykres"));
    Paint->OnMouseDown = [this](MouseButton b, ShiftState s, int x, int y) {
        PaintMouseDown(b, s, x, y);
    };
    Paint->OnMouseMove = [this](ShiftState s, int x, int y) { PaintMouseMove(s, x, y); };
    Wykres->OnMouseMove = [this](ShiftState s, int x, int y) { WykresMouseMove(s, x, y); };

    // The preview shows what opening the file would give.
    Open.Preview = [](const std::string& fileName) -> std::optional<QImage> {
        if (KindOf(fileName) == PictureKind::Unsupported)
            return std::nullopt;
        try {
            Bitmap picture(PixelFormat::Bgr24);
            ReadPictureFile(fileName, picture);
            return picture.ImageView().copy();
        } catch (const std::exception&) {
            return QImage();
        }
    };

    Status = new StatusBar(this, kStatusHeight, {kStatusPanelWidth, kStatusPanelWidth});
    Status->setObjectName(QStringLiteral("Status"));
    setStatusBar(Status);

    // The access keys the classic platform would assign: the first free
    // letter of each caption on its level.
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Obraz1 = MainMenu1->addMenu(QStringLiteral("&Obraz"));
    Obraz1->setObjectName(QStringLiteral("Obraz1"));
    Otwrz1 = Obraz1->addAction(QStringLiteral("&Otwórz"));
    Otwrz1->setObjectName(QStringLiteral("Otwrz1"));
    connect(Otwrz1, &QAction::triggered, this,
            [this] { RunGuarded(this, [this] { Otwrz1Click(); }); });
    Pomoc1 = MainMenu1->addAction(QStringLiteral("&Pomoc"));
    Pomoc1->setObjectName(QStringLiteral("Pomoc1"));
    connect(Pomoc1, &QAction::triggered, this,
            [this] { RunGuarded(this, [this] { Pomoc1Click(); }); });
    setContextMenuPolicy(Qt::NoContextMenu);

    move(kScreenPos);
    resize(kClientWidth, MainMenu1->sizeHint().height() + kClientHeight);

    RunGuarded(this, [this] { FormCreate(); });
}

void TMainForm::FormCreate()
{
    // Qt paints every widget into the window's backing store and puts it on
    // screen whole: painting is double-buffered, as long as no widget paints
    // on screen directly.
    setAttribute(Qt::WA_PaintOnScreen, false);
    Open.InitialDir = QCoreApplication::applicationDirPath();
    DragAcceptFiles(this, true);
    DrawChart();
}

QString TMainForm::HelpText()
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

void TMainForm::Otwrz1Click()
{
    if (Open.Execute(this))
        LoadPicture(Open.FileName);
}

void TMainForm::WMDropFiles(const DropFiles& drop)
{
    const unsigned length = DragQueryFileA(drop, 0, nullptr, 0);
    std::string name(std::size_t(length) + 1, '\0');
    DragQueryFileA(drop, 0, name.data(), length + 1);
    name.resize(length);
    LoadPicture(name);
}

void TMainForm::LoadPicture(const std::string& fileName)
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
    Paint->Picture().SetSize(SourceBitmap->Width(), SourceBitmap->Height());
    PaintMouseMove(ShiftState(), 0, 0);
    Paint->update();
    if (kind == PictureKind::Unsupported)
        MessageBoxA(this, QString::fromUtf8(kUnsupportedPictureText), QStringLiteral("Vireska"),
                    MB_ICONINFORMATION);
}

void TMainForm::PaintMouseMove(ShiftState shift, int x, int y)
{
    MovePictureView(SourceBitmap.get(), View, Paint->Picture(), Paint->width(), shift, x, y,
                    [this](int panel, const QString& text) { Status->SetPanelText(panel, text); });
}

void TMainForm::PaintMouseDown(MouseButton, ShiftState shift, int x, int y)
{
    // Which button caused the press does not matter: the held set does.
    PressPictureView(SourceBitmap.get(), View, Samples, shift, x, y, [this] { DrawChart(); });
}

void TMainForm::Pomoc1Click()
{
    MessageBoxA(this, HelpText(), QStringLiteral("Opis programu"), MB_ICONINFORMATION);
}

void TMainForm::WykresMouseMove(ShiftState, int x, int)
{
    ChartCursorX = x;
    DrawChart();
}

void TMainForm::DrawChart()
{
    RenderChart(Wykres->Picture(), Wykres->width(), Wykres->height(), Samples, ChartCursorX);
    Wykres->update();
}

} // namespace vireska
