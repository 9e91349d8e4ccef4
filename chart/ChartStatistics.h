#pragma once

#include "chart/Channels.h"
#include "chart/SampleList.h"

#include <cstdint>
#include <optional>

namespace vireska {

// The channel averages the chart shows. Red and green truncate, blue rounds
// half to even: they are computed differently on purpose.
struct ChannelAverages {
    int R = 0;
    int G = 0;
    int B = 0;

    friend constexpr bool operator==(ChannelAverages, ChannelAverages) = default;
};

// Requires at least one sample.
ChannelAverages ComputeChannelAverages(const SampleList& samples);

// Where the samples sit across a chart W pixels wide, and which one lies under
// the cursor. Up to W samples are spaced ChartStep = W div N apart; past that
// sample i sits at column i*W div N, so the whole list still fits.
class ChartLayout {
public:
    ChartLayout(int width, std::int64_t count) : width_(width), count_(count) {}

    bool Compressed() const { return count_ > width_; }
    int ChartStep() const { return count_ == 0 ? 0 : int(width_ / count_); }
    int X(std::int64_t i) const
    {
        return Compressed() ? int(i * width_ / count_) : int(ChartStep() * i);
    }
    // The first sample whose column is at least `column` (compressed layout).
    std::int64_t FirstInColumn(int column) const
    {
        return (std::int64_t(column) * count_ + width_ - 1) / width_;
    }
    // The sample whose read-out the cursor shows, if any: cursorX div
    // ChartStep, or when compressed the last sample plotted in column
    // cursorX, ceil((cursorX + 1) * N / W) - 1, so that the newest sample is
    // read at the right edge and X(index) is the cursor's column. Never left
    // of the chart, and only when it names a sample.
    std::optional<std::int64_t> CursorIndex(int cursorX) const;

private:
    int width_;
    std::int64_t count_;
};

} // namespace vireska
