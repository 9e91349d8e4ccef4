#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"
#include "view/PictureView.h"

#include <memory>

#include <benchmark/benchmark.h>

using namespace vireska;

// One mouse move over the view while dragging: fill, copy of the visible
// part, read-out and status. Its cost must not depend on the picture's size.
static void BM_PictureMouseMoved(benchmark::State& state)
{
    const int side = int(state.range(0));
    auto picture = std::make_unique<Bitmap>(PixelFormat::Bgr24);
    picture->SetSize(side, side);
    Bitmap view(PixelFormat::Rgb32, 330, 300);
    CanvasCache cache{DefaultFont()};
    QString panels[2];
    // The window's status texts, as it writes them for each drawing.
    PictureView pictureView(
        view, cache, 330,
        {[](Color) {}, [] {},
         [&](QPoint offset) {
             panels[0] = QStringLiteral("Przesuniecie X: ") + QString::number(offset.x());
             panels[1] = QStringLiteral("Przesuniecie Y: ") + QString::number(offset.y());
         }});
    pictureView.SetPicture(picture.get());
    pictureView.Reset();
    int x = 150;
    for (auto _ : state) {
        pictureView.MouseMoved(Qt::RightButton, x, 150);
        x = x == 150 ? 149 : 150; // drag back and forth by one pixel
        benchmark::DoNotOptimize(view.ScanLine(0));
    }
}
BENCHMARK(BM_PictureMouseMoved)->Arg(1000)->Arg(10000)->ArgName("side");
