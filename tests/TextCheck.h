#pragma once

// Whether a bitmap shows a text, written with the canvas's default font on a
// white box at (x, y): compared pixel by pixel, up to column `stopX`.
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"

#include <QFontMetrics>
#include <QString>

inline bool ShowsText(const vireska::Bitmap& shown, int x, int y, const QString& text, int stopX)
{
    using namespace vireska;
    Bitmap ref(PixelFormat::Rgb32);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(ref, cache);
    QFont font = DefaultFont();
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    ref.SetSize(metrics.horizontalAdvance(text), metrics.height());
    canvas.DrawText(0, 0, text, kWhite);
    for (int dy = 0; dy < ref.Height(); ++dy)
        for (int dx = 0; dx < ref.Width() && x + dx < stopX; ++dx)
            if (!(ref.Pixel(dx, dy) == shown.Pixel(x + dx, y + dy)))
                return false;
    return true;
}
