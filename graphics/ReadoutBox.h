#pragma once

#include "Canvas.h"

#include <QStringList>

namespace vireska {

// The white box at a surface's top right that reads out a colour: lines of
// text 15 pixels apart from y = 10, 50 pixels in from the box's right side,
// and a swatch of the colour outlined in black, drawn after the texts.
struct ReadoutBox {
    int right = 0;  // the box covers right - 60 .. right - 1
    int bottom = 0; // and 0 .. bottom - 1
    Pen outline;
    QStringList lines;
    struct {
        int x1, y1, x2, y2;
    } swatch;
    Color colour;
};

void DrawReadoutBox(Canvas& canvas, const ReadoutBox& box);

// Where the texts start, in from the box's right side, and the pixels that
// leaves them up to its outline.
constexpr int kReadoutTextInset = 50;
constexpr int kReadoutTextRoom = kReadoutTextInset - 1;

// Whether every read-out line, at its widest, fits kReadoutTextRoom in `font`.
bool FitsReadout(const QFont& font);

} // namespace vireska
