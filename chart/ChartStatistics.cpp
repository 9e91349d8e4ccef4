#include "chart/ChartStatistics.h"

namespace vireska {

ChannelAverages ComputeChannelAverages(const SampleList& samples)
{
    const std::int64_t r = samples.SumR(), g = samples.SumG(), b = samples.SumB();
    const std::int64_t n = samples.Count();
    // Half to even in integers: the same as rounding b / n in floating point,
    // without its error for huge sums.
    std::int64_t blue = b / n;
    const std::int64_t twiceRest = 2 * (b % n);
    if (twiceRest > n || (twiceRest == n && (blue & 1)))
        ++blue;
    return {int(r / n), int(g / n), int(blue)};
}

std::optional<std::int64_t> ChartLayout::CursorIndex(int cursorX) const
{
    // Below 0 when the mouse is held and dragged out to the left of the
    // chart: no sample lies there, however the division would round.
    if (count_ == 0 || cursorX < 0)
        return std::nullopt;
    if (Compressed())
        return cursorX < width_ ? std::optional(FirstInColumn(cursorX + 1) - 1) : std::nullopt;
    const std::int64_t k = std::int64_t(cursorX) / ChartStep();
    if (k > count_ - 1)
        return std::nullopt;
    return k;
}

} // namespace vireska
