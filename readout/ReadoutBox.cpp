/*
 * Draws the two readout boxes and tells whether a font suits them. Both public overloads pass
 * their readout to one shared template, which takes the geometry from a Layout and the line
 * prefixes from a label array, so the boxes differ only in data. FitsReadout measures the same
 * arrays that are drawn, so a label changed there changes the check too.
 */
#include "readout/ReadoutBox.h"

#include <QFontMetrics>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace vireska {

namespace {

// Every line of both boxes, in their order: what is drawn and what the font
// fit measures.
constexpr std::array<QStringView, 4> kPictureLabels = {u"R: ", u"G: ", u"B: ", u"Jas: "};
constexpr std::array<QStringView, 7> kChartLabels = {u"R: ",    u"G: ",    u"B: ",  u"R-śr: ",
                                                     u"G-śr: ", u"B-śr: ", u"Jas: "};

// Where the texts start, in from the box's right side.
constexpr int kTextInset = kReadoutTextRoom + 1;

struct Layout {
    int bottom; // the box covers 0 .. bottom - 1
    Pen outline;
    struct {
        int left, top, right, bottom; // in from the surface's right side, and down
    } swatch;
};

constexpr Layout kPictureLayout{.bottom = 110,
                                .outline = {kBlack, PenStyle::Solid},
                                .swatch = {.left = 50, .top = 80, .right = 10, .bottom = 100}};
constexpr Layout kChartLayout{.bottom = 120,
                              .outline = {kWhite, PenStyle::Dash},
                              .swatch = {.left = 15, .top = 10, .right = 2, .bottom = 55}};

// Pairs the i-th label with the i-th value: `values` must hold at least N numbers in the labels'
// order, as the walk through it has no bounds check.
template <std::size_t N>
void Draw(Canvas& canvas, int right, const Layout& layout, const std::array<QStringView, N>& labels,
          std::initializer_list<int> values, Color color)
{
    canvas.DrawRectangle(right - 60, 0, right, layout.bottom, layout.outline, kWhite);
    // The seven chart lines start at y = 10, 25 and so on to 100, in a box that ends at 120; an
    // eighth would start at 115.
    int y = 10;
    const int* value = values.begin();
    for (const QStringView label : labels) {
        canvas.DrawText(right - kTextInset, y, QString::number(*value++).prepend(label), kWhite);
        y += 15;
    }
    canvas.DrawRectangle(right - layout.swatch.left, layout.swatch.top, right - layout.swatch.right,
                         layout.swatch.bottom, Pen{kBlack, PenStyle::Solid}, color);
}

} // namespace

void DrawReadoutBox(Canvas& canvas, int right, const PictureReadout& r)
{
    Draw(canvas, right, kPictureLayout, kPictureLabels,
         {r.pixel.r, r.pixel.g, r.pixel.b, r.brightness}, r.pixel);
}

void DrawReadoutBox(Canvas& canvas, int right, const ChartReadout& r)
{
    Draw(canvas, right, kChartLayout, kChartLabels,
         {r.sample.r, r.sample.g, r.sample.b, r.averageR, r.averageG, r.averageB, r.brightness},
         r.sample);
}

bool FitsReadout(const QFont& font)
{
    const QFontMetrics metrics(font);
    int digit = 0;
    for (char d = '0'; d <= '9'; ++d)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(d)));
    // The widest digit stands for all three: a 20 pixel label with 9 pixel digits needs 47 and
    // fits, with 10 pixel digits it needs 50 and does not.
    const auto fits = [&](QStringView label) {
        return metrics.horizontalAdvance(label.toString()) + 3 * digit <= kReadoutTextRoom;
    };
    return std::all_of(kPictureLabels.begin(), kPictureLabels.end(), fits) &&
           std::all_of(kChartLabels.begin(), kChartLabels.end(), fits);
}

} // namespace vireska
