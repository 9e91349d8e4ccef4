#pragma once

namespace vireska {

// Has the window run at a whole device-pixel ratio, so that every bitmap
// pixel is one equal square block of device pixels: at a fractional ratio
// some picture pixels would be drawn wider than others. Rounds
// QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS to the nearest whole number
// (at least 1) and has Qt round the screens' own factors the same way. Call
// before the application object exists.
void UseWholeScaleFactors();

// The whole factor a scale factor is rounded to: 1.25 gives 1, 1.5 gives 2.
int WholeScaleFactor(double factor);

} // namespace vireska
