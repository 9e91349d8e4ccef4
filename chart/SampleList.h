#pragma once

#include "chart/Channels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireska {

// The samples taken during the run, oldest first. It only ever grows: nothing
// is changed, removed or reordered once appended.
class SampleList {
public:
    void Append(Color sample);

    std::int64_t Count() const { return std::int64_t(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const Color& operator[](std::int64_t i) const { return items_[std::size_t(i)]; }
    const Color* begin() const { return items_.data(); }
    const Color* end() const { return items_.data() + items_.size(); }

    // Channel sums over every sample, kept as samples arrive. 64-bit: 32-bit
    // sums overflow after about 8.4 million samples.
    std::int64_t SumR() const { return sumR_; }
    std::int64_t SumG() const { return sumG_; }
    std::int64_t SumB() const { return sumB_; }

    struct Range {
        int lo;
        int hi;
    };
    // The lowest and highest value of one channel over samples begin..end-1
    // (begin < end). Costs O(kBlock + (end - begin) / kBlock), so that a chart
    // of millions of samples redraws in the time of a few thousand.
    Range MinMax(Channel c, std::int64_t begin, std::int64_t end) const;

private:
    static constexpr std::int64_t kBlock = 64;
    // Per block of kBlock samples, each channel's lowest and highest value.
    struct Block {
        std::array<std::uint8_t, kChannelCount> lo;
        std::array<std::uint8_t, kChannelCount> hi;
    };

    std::vector<Color> items_;
    std::vector<Block> blocks_;
    std::int64_t sumR_ = 0;
    std::int64_t sumG_ = 0;
    std::int64_t sumB_ = 0;
};

} // namespace vireska
