#pragma once

#include "graphics/Canvas.h"

#include <QFont>

namespace vireska {

// The white boxes at the top right of the picture view and the chart that
// read out a colour: lines of text 15 pixels apart from y = 10, 50 pixels in
// from the box's right side, and a swatch of the colour outlined in black,
// drawn after the texts. `right` is the surface's width: the box covers
// right - 60 .. right - 1.

// The pixel under the mouse: its red, green, blue and brightness (which
// truncates, unlike a sample's).
struct PictureReadout {
    Color pixel;
    int brightness;
};
void DrawReadoutBox(Canvas& canvas, int right, const PictureReadout& readout);

// The sample under the chart's cursor, the channels' averages and the
// sample's brightness; the box's outline is dashed, its swatch covers the
// right ends of the texts.
struct ChartReadout {
    Color sample;
    int averageR, averageG, averageB;
    int brightness;
};
void DrawReadoutBox(Canvas& canvas, int right, const ChartReadout& readout);

// The pixels a line has between its left edge, 50 in from the box's right
// side, and the box's outline.
constexpr int kReadoutTextRoom = 49;

// Whether every line of both boxes, at its widest (three of the widest
// digit), fits kReadoutTextRoom in `font`.
bool FitsReadout(const QFont& font);

} // namespace vireska
